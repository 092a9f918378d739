#include "session/AutoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/ToolIndex.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "racers/CharacterBehaviour.h"
#include "racers/PlayerBehaviour.h"
#include "racers/RaceTrace.h"
#include "racers/SwitchToolController.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/UIManager.h"

namespace {
// How far below its way ahead an airborne racer looks for the surface it will land on.
constexpr float kFallSearch = 30.0f;

std::optional<int> ToolForTag(const std::string& tag) {
    if (tag == "log") return ToolIndex::Axe;
    if (tag == "wall" || tag == "Brick") return ToolIndex::Hammer;
    if (tag == "climb") return ToolIndex::Pickaxe;
    if (tag == "Water") return ToolIndex::Oar;
    if (tag == "ground" || tag == "Tranbolin") return ToolIndex::Shoes;
    return std::nullopt;
}

// A racer's own body, its tools, and every other racer are not track.
bool IsRacerPart(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<CharacterBehaviour>()) return true;
    return false;
}

// Pieces that physics has freed (a split log, fallen bricks) no longer stand in the way.
bool IsLoose(const Collider& collider) {
    const Rigidbody* body = collider.attachedRigidbody();
    return body && !body->isKinematic;
}

// The first shown, interactable button under the panel that calls that GameManager operation.
constexpr double kUnlockSheetReading = 1.0;  // seconds a player looks at the unlocked tool

bool Calls(const Button& button, const std::string& component, const std::string& method) {
    for (const BoundCall& call : button.onClick.calls)
        if (call.component == component && call.method == method) return true;
    return false;
}

Button* SessionButton(const Ref<GameObject>& panel, const std::string& method) {
    if (!panel || !panel->activeInHierarchy()) return nullptr;
    for (Button* button : panel->GetComponentsInChildren<Button>())
        if (button->IsInteractable() && Calls(*button, "GameManager", method)) return button;
    return nullptr;
}

// The close button of the tool-unlock sheet while the sheet is up: a player reads it and closes
// it before claiming the reward under it.
Button* OpenUnlockSheetButton(const Scene& scene) {
    for (Button* button : scene.FindObjectsOfType<Button>())
        if (button->IsInteractable() && button->gameObject()->activeInHierarchy() &&
            Calls(*button, "OpenThemeManager", "CloseToolUnlockUI"))
            return button;
    return nullptr;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}
}  // namespace

std::optional<int> AutoPlayer::ToolForSurface(const GameObject& surface) {
    std::optional<int> own = ToolForTag(surface.tag());
    // The top of a climbing wall is run on.
    if (own == ToolIndex::Shoes) return own;
    const GameObject* parent = surface.parent();
    const GameObject* grandparent = parent ? parent->parent() : nullptr;
    // A wall meant to be climbed, not broken (its bricks under the wall under "climb").
    for (const GameObject* o : {parent, grandparent})
        if (o && o->CompareTag("climb")) return ToolIndex::Pickaxe;
    if (own) return own;
    for (const GameObject* o : {parent, grandparent})
        if (o)
            if (std::optional<int> inherited = ToolForTag(o->tag())) return inherited;
    return std::nullopt;
}

std::optional<int> AutoPlayer::ToolAhead(const CharacterBehaviour& racer) const {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return std::nullopt;
    PhysicsWorld& world = PhysicsWorld::Of(*engine);
    PhysicsWorld::QueryBatch probes(world);
    glm::vec3 origin = racer.transform().position() + glm::vec3(0.0f, probeHeight, 0.0f);
    float speed = racer.mainRb ? std::max(0.0f, racer.mainRb->velocity().z) : 0.0f;
    float reach = std::max(lookAheadDistance, speed * lookAheadTime);
    float step = std::max(0.1f, sampleSpacing);
    bool ground = false;
    for (float ahead = 0.0f; ahead <= reach + 1e-4f; ahead += step) {
        for (const Ref<Collider>& collider :
             world.OverlapSphere(origin + glm::vec3(0.0f, 0.0f, ahead), probeRadius, kAllLayers, true)) {
            if (!collider || IsLoose(*collider) || IsRacerPart(*collider->gameObject())) continue;
            const GameObject& object = *collider->gameObject();
            // A trigger is track only by its own tag or as part of a climbing wall (its push
            // volume): coins, fail volumes and fixed-tool volumes inherit nothing.
            std::optional<int> tool = ToolForSurface(object);
            if (collider->isTrigger && !ToolForTag(object.tag()) && tool != ToolIndex::Pickaxe) continue;
            if (!tool) continue;
            if (*tool != ToolIndex::Shoes) return tool;  // the nearest obstacle decides
            ground = true;
        }
    }
    if (ground) return ToolIndex::Shoes;
    // Nothing in reach: in the air (thrown by a trampoline or over a wall). What lies below the
    // way ahead is where it comes down.
    for (float ahead = step; ahead <= reach + 1e-4f; ahead += step) {
        RaycastHit hit;
        if (!world.Raycast(origin + glm::vec3(0.0f, 0.0f, ahead), glm::vec3(0.0f, -1.0f, 0.0f), kFallSearch,
                           kAllLayers, &hit))
            continue;
        if (!hit.collider || IsLoose(*hit.collider) || IsRacerPart(*hit.collider->gameObject())) continue;
        if (std::optional<int> tool = ToolForSurface(*hit.collider->gameObject())) return tool;
    }
    return std::nullopt;
}

std::vector<int> AutoPlayer::OfferedTools(const SwitchToolController& tools) {
    std::vector<int> offered;
    for (const ButtonHolder& holder : tools.ButtonHolders)
        if (holder.buttonTransform && holder.buttonTransform->gameObject()->activeInHierarchy())
            offered.push_back(holder.toolindex);
    return offered;
}

bool AutoPlayer::PressToolButton(SwitchToolController& tools, int toolIndex) {
    for (const ButtonHolder& holder : tools.ButtonHolders) {
        if (!holder.buttonTransform || holder.toolindex != toolIndex) continue;
        GameObject* object = holder.buttonTransform->gameObject();
        if (!object->activeInHierarchy()) continue;
        if (Button* button = object->GetComponent<Button>()) {
            if (!button->IsInteractable()) continue;
            button->Click();
        } else {
            tools.SwitchButtonClicked(holder.buttonTransform.get());
        }
        return true;
    }
    return false;
}

void AutoPlayer::SteerTool(CharacterBehaviour& player, SwitchToolController& tools) {
    if (!player.currentToolSwitch) return;
    std::optional<int> wanted = keepTool ? keepTool : ToolAhead(player);
    if (!wanted) return;  // in the air, or nothing known ahead: keep what it holds
    std::vector<int> offered = OfferedTools(tools);
    auto offers = [&](int tool) { return std::find(offered.begin(), offered.end(), tool) != offered.end(); };
    // A surface the level offers no tool for is best run on the shoes.
    if (!offers(*wanted)) {
        if (keepTool || !offers(ToolIndex::Shoes)) return;
        wanted = ToolIndex::Shoes;
    }
    if (RaceTrace::HeldToolIndex(*player.currentToolSwitch) == wanted) return;
    double now = Now();
    if (now - lastToolPress_ < switchInterval) return;
    if (PressToolButton(tools, *wanted)) lastToolPress_ = now;
}

double AutoPlayer::Now() const {
    return Engine::TryCurrent() ? Time::clock().realtime : 0.0;
}

// The session is reached through its managers' accessors, which look in the running scene.
void AutoPlayer::Update(Scene& scene) {
    try {
        FollowSession(scene);
    } catch (const std::exception& e) {
        Log::Error(std::string("autoplay: ") + e.what());
    }
}

void AutoPlayer::BeginLevel(LevelScript* level) {
    level_ = level;
    levelNumber_ = LevelManager::LevelCount + 1;
    started_ = false;
    raceStart_.reset();
    resultSeen_ = false;
    continued_ = false;
    unlockSheetSince_.reset();
    outcome_.clear();
}

void AutoPlayer::Record(const std::string& outcome, int place, bool warn) {
    resultSeen_ = true;
    outcome_ = outcome;
    double raceTime = raceStart_ ? Now() - *raceStart_ : 0.0;
    results_.push_back({levelNumber_, outcome, place, raceTime});
    std::string line = "autoplay: level " + std::to_string(levelNumber_) + " " + outcome;
    if (place > 0) line += ", place " + std::to_string(place);
    line += ", race time " + Seconds(raceTime) + " s";
    if (warn)
        Log::Warning(line + "; restarting the level");
    else
        Log::Info(line);
}

void AutoPlayer::FollowSession(Scene& scene) {
    Ref<GameManager> game = GameManager::I();
    Ref<UIManager> ui = UIManager::Instance();
    LevelScript* level = LevelManager::_currentLevel.get();
    if (!game || !ui || !level) return;
    if (level_ != level) BeginLevel(level);
    PlayerBehaviour* player = level->playerChar.get();

    if (!started_) {
        // Ready: the session accepts the start tap and the before-game panel is up.
        if (!game->startable) return;
        Button* start = SessionButton(ui->_beforeGame, "BeforeGameStartButton");
        if (!start) return;
        levelNumber_ = LevelManager::LevelCount + 1;
        Log::Info("autoplay: level " + std::to_string(levelNumber_) + " started");
        started_ = true;
        start->Click();
        return;
    }
    // The racers are released as the countdown ends, when the restart button comes back (the
    // start tap hid it).
    if (!raceStart_ &&
        (ui->restartButton ? ui->restartButton->gameObject()->activeSelf() : GameManager::CanPlay))
        raceStart_ = Now();

    if (!resultSeen_) {
        if (game->isWin) {
            Record("won", player ? player->currentPlace : -1);
        } else if (ui->_failUI && ui->_failUI->activeInHierarchy()) {
            Record("failed", -1);
        } else if (player && player->currentPlace > 3) {
            Record("lost", player->currentPlace, true);
        } else if (raceStart_ && Now() - *raceStart_ > giveUpAfter) {
            Record("stuck", -1, true);
        } else if (raceStart_ && player && player->canPlay()) {
            if (Ref<SwitchToolController> tools = SwitchToolController::I()) SteerTool(*player, *tools);
        }
        return;
    }
    if (continued_) return;
    // Claim and continue after a win, retry after a fail; a race that cannot end any more is
    // restarted with the in-race restart button.
    Button* next = nullptr;
    if (outcome_ == "won") {
        if (Button* close = OpenUnlockSheetButton(scene)) {
            if (!unlockSheetSince_) unlockSheetSince_ = Now();
            if (Now() - *unlockSheetSince_ >= kUnlockSheetReading) close->Click();
            return;
        }
        next = SessionButton(ui->_winUI, "WinToBeforeFunction");
    } else if (outcome_ == "failed")
        next = SessionButton(ui->_failUI, "WinToBeforeFunction");
    else if (ui->restartButton && ui->restartButton->IsInteractable())
        next = ui->restartButton.get();
    if (!next) return;
    continued_ = true;
    next->Click();
}

std::function<void(Scene&)> AutoPlayer::ForRun(const Options& options) {
    auto player = std::make_shared<AutoPlayer>();
    player->keepTool = options.autoplayTool;
    Log::Info(options.autoplayTool ? "autoplay: on, keeping tool " + std::to_string(*options.autoplayTool)
                                   : "autoplay: on");
    return [player](Scene& scene) { player->Update(scene); };
}
