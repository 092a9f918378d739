/*
 * Builds a level in two stages. GenerateLevel clears the old one, chains start, sections and end
 * from exit point to entry point, copies the finished road into lanes and hands the sorted tools
 * to SwitchToolController. DelayLevel then runs as a routine that spawns the racers, applies the
 * theme and marks the level done. The code relies on a fixed child order in each section: child 0
 * is the exit point and child 1 the entry point. The second stage reads _start, levelEnd and
 * playerCount_ as the first one left them.
 */
#include "level/LevelScript.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/AuthoredBounds.h"
#include "level/PlatformScript.h"
#include "level/ProceduralPool.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
#include "racers/EnemyBehaviour.h"
#include "racers/SwitchToolController.h"
#include "session/CameraManager.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/ProgressBarManager.h"
#include "session/TacManager.h"
#include "session/UIManager.h"
#include "themes/ThemeChanger.h"
#include "themes/ThemeList.h"

namespace {
// glm's constructor takes w first, so this is the identity rotation.
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
const glm::vec3 kWorldUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kWorldLeft(-1.0f, 0.0f, 0.0f);

// Adds the object itself before its descendants, so the list includes the root it started from,
// which DestroyLeftovers has to skip.
void CollectHierarchy(GameObject& object, std::vector<Ref<GameObject>>& collected) {
    collected.emplace_back(&object);
    for (size_t i = 0; i < object.childCount(); ++i) CollectHierarchy(*object.child(i), collected);
}

GameObject& ExitPoint(GameObject& section) {
    return *section.transform().GetChild(0)->gameObject();
}

template <class T>
void ShuffleInPlace(std::vector<T>& list) {
    // Positions before i are settled and not drawn again. Starting j at i, not at 0, is what makes
    // all orders equally likely, given even draws.
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        int j = Random::Range(i, static_cast<int>(list.size()));
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}
}  // namespace

void LevelScript::Start() {
    // Needed for a ready-made level too: currentTheme is not among the Fields, so it would
    // otherwise still be null.
    ReloadTheme();
    if (!_levelIsDone) GenerateLevel();
}

void LevelScript::GenerateLevelButton() {
    if (!_levelIsDone) GenerateLevel();
}

// Scales the entry point's local offset, turns it to the section's own axes and subtracts it, so
// the entry point lands where the origin stood. With scale 2 and an entry at z = -5, the section
// moves 10 units along its forward axis. Only the section's own scale is counted, not that of its
// parents.
void LevelScript::Align(GameObject& section) {
    Transform& t = section.transform();
    glm::vec3 e = t.GetChild(1)->localPosition();
    glm::vec3 s = t.localScale();
    // The sideways term is scaled like the other two: unscaled, a scaled section whose entry
    // point sits off centre would miss the exit point.
    glm::vec3 p = t.position() - (t.forward() * (e.z * s.z) + t.right() * (e.x * s.x));
    p -= t.up() * (e.y * s.y);
    t.SetPosition(p);
}

void LevelScript::GenerateLevel() {
    // Collected before anything new is placed, so that DestroyLeftovers cannot reach the new
    // track.
    std::vector<Ref<GameObject>> leftovers = CollectLevelHierarchy();
    Tweens::KillAll();
    TacManager::Instance()->ClearTrans();
    ReloadTheme();
    DestroyLeftovers(leftovers);
    TakeLevelSections();
    // Set before CopyRoadIntoLanes and SpawnBots, which both loop up to it and must agree on the
    // number of lanes.
    playerCount_ = LevelManager::Instance()->PlayerCountFor(LevelManager::LevelCount);

    std::vector<Ref<PlatformScript>> platforms;
    GameObject* last = PlaceStart(platforms);
    last = PlaceSections(*last, platforms);
    PlaceEnd(*last, platforms);
    // Has to follow PlaceEnd, so that each copy holds the whole track, and to precede SpawnPlayer,
    // which puts the player under this same road: copied later, each lane would get a player too.
    CopyRoadIntoLanes();

    std::vector<int> tools = ToolsCalledFor(platforms);
    SortByRank(tools, platforms);
    SwitchToolController::I()->SwitchTools(tools, true);
    // After the sort the front is the tool with the lowest rank, not the lowest index. With no
    // tools left, the player starts with tool 0.
    int lowestIndex = tools.empty() ? 0 : tools.front();
    delayLevel_ = StartRoutine(DelayLevel(lowestIndex));
}

std::vector<Ref<GameObject>> LevelScript::CollectLevelHierarchy() {
    std::vector<Ref<GameObject>> collected;
    CollectHierarchy(levelRoot(), collected);
    return collected;
}

void LevelScript::ReloadTheme() {
    currentTheme = LevelManager::Instance()->GetLevelTheme();
    currentTheme->GetThemeList();
}

void LevelScript::DestroyLeftovers(const std::vector<Ref<GameObject>>& leftovers) {
    // Whatever the template or an earlier generation left: sections, lane copies, racers.
    GameObject& road = *_levelRoadParent;
    GameObject& root = levelRoot();
    // The road and its parent stay because the new track and lanes are attached to them.
    for (const Ref<GameObject>& object : leftovers)
        if (object && object.get() != &road && object.get() != &root) Destroy(object);
    // A regeneration replaces the racer set-up that an earlier one started.
    delayLevel_.Stop();
    // These would otherwise still refer to racers of the level just torn down.
    playerChar = nullptr;
    _player = nullptr;
    botChars.clear();
    finishedChars.clear();
}

void LevelScript::TakeLevelSections() {
    levelData = LevelManager::Instance()->GetLevelPrefabs();
    _levelLenght = static_cast<int>(levelData.size());
}

GameObject* LevelScript::PlaceStart(std::vector<Ref<PlatformScript>>& platforms) {
    // The start is not aligned, as there is no earlier exit for its entry point to meet.
    GameObject* start = PlaceSection(ProceduralPool::Instance()->Start, "ProceduralPool.Start",
                                     kWorldUp * 0.14f, kNoRotation);
    _start = start;
    RecordPlatform(*start, platforms);
    return start;
}

GameObject* LevelScript::PlaceSections(GameObject& start, std::vector<Ref<PlatformScript>>& platforms) {
    GameObject* last = &start;
    for (int i = 0; i < _levelLenght; ++i) {
        Transform& exit = ExitPoint(*last).transform();
        const TemplateRef& source = levelData[static_cast<size_t>(i)];
        GameObject* section = nullptr;
        try {
            section = Instantiate(source, exit.position(), exit.rotation(), _levelRoadParent.get());
        } catch (const LoadError& e) {
            // The track closes up over a section that does not load.
            Log::Error("level \"" + name() + "\": section " + std::to_string(i) + " (\"" +
                       (source ? source->path : std::string("?")) + "\") cannot be made: " + e.what() +
                       "; the track goes on without it");
            // last is left as it was, so the next section attaches to the same exit: if section 2
            // fails, section 3 joins section 1.
            continue;
        }
        RecordPlatform(*section, platforms);
        // Runs once the section has its rotation, since the shift follows the section's own axes,
        // and before the next pass reads this section's exit.
        Align(*section);
        last = section;
    }
    return last;
}

void LevelScript::PlaceEnd(GameObject& last, std::vector<Ref<PlatformScript>>& platforms) {
    Transform& exit = ExitPoint(last).transform();
    GameObject* end =
        PlaceSection(ProceduralPool::Instance()->End, "ProceduralPool.End", exit.position(), exit.rotation());
    // The end object is announced at the exit point, before the end section is pulled back.
    GameManager::Instance()->ChangeEedPrefabLaction(end->transform().position());
    RecordPlatform(*end, platforms);
    Align(*end);
    levelEnd = &ExitPoint(*end);
}

GameObject* LevelScript::PlaceSection(const TemplateRef& source, const char* field, glm::vec3 position,
                                      glm::quat rotation) {
    const auto missing = [&](const char* why) {
        Log::Error(AuthoredAt(ProceduralPool::Instance()->sourceFile(), field) + ": " + why +
                   "; an empty stretch stands in for it");
    };
    try {
        return Instantiate(source, position, rotation, _levelRoadParent.get());
    } catch (const LoadError& e) {
        missing(e.what());
    } catch (const MissingReference& e) {
        missing(e.what());
    }
    // Exit and entry point on the spot: the track goes on from where it stands.
    GameObject* stand = gameObject()->scene().CreateObject("Missing section", _levelRoadParent.get());
    // The order of creation matters: ExitPoint reads child 0 and Align reads child 1.
    gameObject()->scene().CreateObject("Exit", stand);
    gameObject()->scene().CreateObject("Entry", stand);
    stand->transform().SetPosition(position);
    stand->transform().SetRotation(rotation);
    return stand;
}

void LevelScript::CopyRoadIntoLanes() {
    Ref<LevelManager> levels = LevelManager::Instance();
    GameObject& road = *_levelRoadParent;
    // Starts at 1 because the road itself serves racer 0, the player. If LaneOf gives 2 and
    // offsetBetweenLanes is 4, the copy lies 8 units towards negative x.
    for (int i = 1; i < playerCount_; ++i) {
        const float lane = static_cast<float>(levels->LaneOf(i, playerCount_));
        glm::vec3 position = road.transform().position() + kWorldLeft * (levels->offsetBetweenLanes * lane);
        // The copy goes under the level root and not under the road, or the next copy would
        // contain this one.
        Instantiate(&road, position, road.transform().rotation(), &levelRoot());
    }
}

std::vector<int> LevelScript::ToolsCalledFor(const std::vector<Ref<PlatformScript>>& platforms) {
    // Each tool once, where it was first met.
    std::vector<int> tools;
    // Platforms come in track order, and that order later settles ties between equal ranks.
    for (const Ref<PlatformScript>& platform : platforms)
        for (int tool : platform->toolIndicesInPlatform)
            if (std::find(tools.begin(), tools.end(), tool) == tools.end()) tools.push_back(tool);
    return tools;
}

void LevelScript::SortByRank(std::vector<int>& tools,
                             const std::vector<Ref<PlatformScript>>& platforms) const {
    Ref<SwitchToolController> switcher = SwitchToolController::I();
    const std::vector<int>& orderList = switcher->orderList;
    // Where a tool was asked for, for the error line: the file of the first section listing it.
    auto askedBy = [&platforms](int tool) {
        for (const Ref<PlatformScript>& platform : platforms)
            for (int listed : platform->toolIndicesInPlatform)
                if (listed == tool)
                    return AuthoredAt(platform->sourceFile(), "PlatformScript.toolIndicesInPlatform");
        return std::string("PlatformScript.toolIndicesInPlatform");
    };
    // A tool with no button picture cannot be offered at all.
    std::erase_if(tools, [&](int tool) {
        if (tool >= 0 && tool < static_cast<int>(switcher->buttonSprites.size())) return false;
        Log::Error(askedBy(tool) + ": level \"" + name() + "\": no tool has index " + std::to_string(tool) +
                   " (SwitchToolController.buttonSprites has " +
                   std::to_string(switcher->buttonSprites.size()) + "); it gets no button");
        return true;
    });
    // A tool with no rank goes after every ranked one.
    auto rank = [&orderList](int tool) {
        return tool >= 0 && tool < static_cast<int>(orderList.size()) ? orderList[static_cast<size_t>(tool)]
                                                                      : std::numeric_limits<int>::max();
    };
    for (int tool : tools)
        if (tool < 0 || tool >= static_cast<int>(orderList.size()))
            Log::Error(askedBy(tool) + ": level \"" + name() + "\" calls for tool index " +
                       std::to_string(tool) + ", which SwitchToolController.orderList (" +
                       std::to_string(orderList.size()) + " ranks) does not rank; it is ranked last");
    // orderList is indexed by tool and holds ranks: with {2, 0, 1}, tools 0, 1, 2 come out as 1,
    // 2, 0. The sort is stable, so tools of equal rank, unranked ones included, keep the order in
    // which the track first called for them.
    std::stable_sort(tools.begin(), tools.end(), [&rank](int a, int b) { return rank(a) < rank(b); });
}

// GenerateLevel can return before the racers exist, so code that needs them should wait for
// onLevelGenerated. _levelIsDone stays false during the wait: GenerateLevelButton then starts
// over, and DestroyLeftovers stops this routine.
Routine LevelScript::DelayLevel(int lowestIndex) {
    co_await WaitSeconds(0.15);
    for (int i = 0; i < 8; ++i) co_await EndOfFrame{};

    // Comes before SetData, which is handed _player, and before the ban on playing, so that the
    // racers exist by then.
    SpawnPlayer(lowestIndex);
    SpawnBots();
    ProgressBarManager::Instance()->SetData(_start.get(), levelEnd.get(), _player.get());
    GameManager::Instance()->ChangeAllCharsCanPlay(false);
    ApplyTheme();
    ProgressBarManager::Instance()->SetBeforeGameProgressBar();
    // Called before the flag is set, so a listener that reads _levelIsDone still sees false.
    if (onLevelGenerated) onLevelGenerated();
    _levelIsDone = true;
    SwitchToolController::I()->ButtonHolders.at(0).bump->buttonBump();
    UIManager::Instance()->UpgradeButton->SetActive(LevelManager::LevelCount != 0);
}

void LevelScript::SpawnPlayer(int startingTool) {
    Ref<LevelManager> levels = LevelManager::Instance();
    _player =
        Instantiate(levels->playerPrefab, levels->charOffsetFromStart, kNoRotation, _levelRoadParent.get());
    playerChar = &Require(_player->GetComponentInChildren<PlayerBehaviour>(),
                          "PlayerBehaviour in the player template");
    playerChar->currentToolSwitch->Toolswitch(startingTool);
    // The player template needs at least three children: child 2 is what the camera follows and
    // what TacManager receives. For bots it is child 0.
    GameObject* followed = _player->transform().GetChild(2)->gameObject();
    CameraManager::Instance()->SetTarget(followed, nullptr);
    TacManager::Instance()->AddTrans(followed);
}

void LevelScript::SpawnBots() {
    // Bots get no tool here: their tool holders take tool 0 on their first frame.
    Ref<LevelManager> levels = LevelManager::Instance();
    const float speedFactor = levels->BotSpeedFactorFor(LevelManager::LevelCount);
    // Uses the same count and the same LaneOf call as CopyRoadIntoLanes, so bot j gets the
    // sideways offset of road copy j.
    for (int j = 1; j < playerCount_; ++j) {
        const float lane = static_cast<float>(levels->LaneOf(j, playerCount_));
        glm::vec3 position = levels->charOffsetFromStart + kWorldLeft * (levels->offsetBetweenLanes * lane);
        GameObject* bot = Instantiate(levels->enemyPrefab, position, kNoRotation, &levelRoot());
        CharacterBehaviour& racer = Require(bot->GetComponentInChildren<CharacterBehaviour>(),
                                            "CharacterBehaviour in the bot template");
        // A racer of another type is still accepted, but it races without the speed factor.
        if (auto* enemy = dynamic_cast<EnemyBehaviour*>(&racer)) enemy->ApplySpeedFactor(speedFactor);
        botChars.emplace_back(&racer);
        TacManager::Instance()->AddTrans(bot->transform().GetChild(0)->gameObject());
    }
}

void LevelScript::ApplyTheme() {
    if (Ref<ThemeChanger> themes = ThemeChanger::I())
        themes->ChangeTheme(currentTheme);
    else
        Log::Warning("level \"" + name() +
                     "\": the scene has no ThemeChanger, so the theme's colours are not applied");
}

GameObject& LevelScript::levelRoot() const {
    return Require(_levelRoadParent->parent(), "level root (the parent of _levelRoadParent)");
}

// Records at most one PlatformScript per section; a section without one is passed over and calls
// for no tools.
void LevelScript::RecordPlatform(GameObject& section, std::vector<Ref<PlatformScript>>& platforms) {
    if (PlatformScript* platform = section.GetComponentInChildren<PlatformScript>())
        platforms.emplace_back(platform);
}

// Returns the caller's own list, not a copy, so the original order is gone afterwards.
std::vector<TemplateRef>& LevelScript::Suffle(std::vector<TemplateRef>& list) {
    ShuffleInPlace(list);
    return list;
}

std::vector<int>& LevelScript::Suffle(std::vector<int>& list) {
    ShuffleInPlace(list);
    return list;
}
