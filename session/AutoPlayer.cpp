#include "session/AutoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/ToolIndex.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "racers/CharacterBehaviour.h"
#include "racers/PlayerBehaviour.h"
#include "racers/RaceTrace.h"
#include "racers/SwitchToolController.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/TutorialManager.h"
#include "session/UIManager.h"

namespace {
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
    std::optional<int> wanted = keepTool ? keepTool : ahead.ToolAhead(player);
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

bool AutoPlayer::FollowTutorial(SwitchToolController& tools) {
    Ref<TutorialManager> tutorial = TutorialManager::Instance();
    if (!tutorial || !tutorial->isTutorial) {
        tutorialSince_.reset();
        return false;
    }
    if (!tutorialSince_) tutorialSince_ = Now();
    if (Now() - *tutorialSince_ < tutorialReadTime) return true;
    for (const ButtonHolder& holder : tools.ButtonHolders) {
        GameObject* object = holder.buttonTransform ? holder.buttonTransform->gameObject() : nullptr;
        Button* button = object && object->activeInHierarchy() ? object->GetComponent<Button>() : nullptr;
        if (!button || !button->IsInteractable()) continue;
        button->Click();
        lastToolPress_ = Now();
        tutorialSince_.reset();
        break;
    }
    return true;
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
    tutorialSince_.reset();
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
        } else if (player && player->currentPlace > 3) {
            // Out of the places: lost with its place, though it ends on the fail panel.
            Record("lost", player->currentPlace, true);
        } else if (ui->_failUI && ui->_failUI->activeInHierarchy()) {
            Record("failed", -1);
        } else if (raceStart_ && Now() - *raceStart_ > giveUpAfter) {
            Record("stuck", -1, true);
        } else if (raceStart_ && player && player->canPlay()) {
            if (Ref<SwitchToolController> tools = SwitchToolController::I())
                if (!FollowTutorial(*tools)) SteerTool(*player, *tools);
        }
        return;
    }
    if (continued_ || (holdResults && holdResults())) return;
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
    } else if (outcome_ == "failed" ||
               (outcome_ == "lost" && ui->_failUI && ui->_failUI->activeInHierarchy()))
        // Fourth place or worse ends on the fail panel too.
        next = SessionButton(ui->_failUI, "WinToBeforeFunction");
    else if (ui->restartButton && ui->restartButton->IsInteractable())
        next = ui->restartButton.get();
    if (!next) return;
    continued_ = true;
    next->Click();
}

std::function<void(Scene&)> AutoPlayer::ForRun(const Options& options, std::function<bool()> holdResults) {
    auto player = std::make_shared<AutoPlayer>();
    player->keepTool = options.autoplayTool;
    player->holdResults = std::move(holdResults);
    Log::Info(options.autoplayTool ? "autoplay: on, keeping tool " + std::to_string(*options.autoplayTool)
                                   : "autoplay: on");
    return [player](Scene& scene) { player->Update(scene); };
}
