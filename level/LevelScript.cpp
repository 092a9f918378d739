#include "level/LevelScript.h"

#include <algorithm>
#include <string>

#include "level/PlatformScript.h"
#include "level/ProceduralPool.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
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
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
const glm::vec3 kWorldUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kWorldLeft(-1.0f, 0.0f, 0.0f);

void CollectHierarchy(GameObject& object, std::vector<Ref<GameObject>>& collected) {
    collected.emplace_back(&object);
    for (size_t i = 0; i < object.childCount(); ++i) CollectHierarchy(*object.child(i), collected);
}

GameObject& ExitPoint(GameObject& section) {
    return *section.transform().GetChild(0)->gameObject();
}

template <class T>
void ShuffleInPlace(std::vector<T>& list) {
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        int j = Random::Range(i, static_cast<int>(list.size()));
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}
}  // namespace

void LevelScript::Start() {
    currentTheme = LevelManager::Instance()->GetLevelTheme();
    currentTheme->GetThemeList();
    if (!_levelIsDone) GenerateLevel();
}

void LevelScript::GenerateLevelButton() {
    if (!_levelIsDone) GenerateLevel();
}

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
    GameObject& road = *_levelRoadParent;
    GameObject& levelRoot = Require(road.parent(), "level root (the parent of _levelRoadParent)");
    Ref<LevelManager> levels = LevelManager::Instance();
    Ref<ProceduralPool> pool = ProceduralPool::Instance();

    // 1. Everything under the level root, the root included.
    std::vector<Ref<GameObject>> collected;
    CollectHierarchy(levelRoot, collected);
    // 2.
    Tweens::KillAll();
    // 3.
    TacManager::Instance()->ClearTrans();
    // 4.
    currentTheme = levels->GetLevelTheme();
    currentTheme->GetThemeList();
    // 5. What the template or an earlier generation left: sections, lane copies, racers.
    for (const Ref<GameObject>& object : collected)
        if (object && object.get() != &road && object.get() != &levelRoot) Destroy(object);
    // A regeneration replaces the racer set-up that an earlier one started.
    delayLevel_.Stop();
    playerChar = nullptr;
    _player = nullptr;
    botChars.clear();
    finishedChars.clear();

    // 6.
    levelData = levels->GetLevelPrefabs();
    _levelLenght = static_cast<int>(levelData.size());

    // 7.
    std::vector<Ref<PlatformScript>> platforms;
    auto record = [&platforms](GameObject& section) {
        if (PlatformScript* platform = section.GetComponentInChildren<PlatformScript>())
            platforms.emplace_back(platform);
    };
    GameObject* last = Instantiate(pool->Start, kWorldUp * 0.14f, kNoRotation, &road);
    _start = last;
    record(*last);

    // 8.
    for (int i = 0; i < _levelLenght; ++i) {
        Transform& exit = ExitPoint(*last).transform();
        GameObject* section =
            Instantiate(levelData[static_cast<size_t>(i)], exit.position(), exit.rotation(), &road);
        record(*section);
        Align(*section);
        last = section;
    }

    // 9. The end object is announced at the exit point, before the end section is pulled back.
    Transform& exit = ExitPoint(*last).transform();
    GameObject* end = Instantiate(pool->End, exit.position(), exit.rotation(), &road);
    GameManager::Instance()->ChangeEedPrefabLaction(end->transform().position());
    record(*end);
    Align(*end);
    levelEnd = &ExitPoint(*end);

    // 10. Lanes.
    for (int i = 1; i < levels->playerCount; ++i) {
        glm::vec3 position =
            road.transform().position() + kWorldLeft * (levels->offsetBetweenLanes * static_cast<float>(i));
        Instantiate(&road, position, road.transform().rotation(), &levelRoot);
    }

    // 11. Each tool once, where it was first met.
    std::vector<int> tools;
    for (const Ref<PlatformScript>& platform : platforms)
        for (int tool : platform->toolIndicesInPlatform)
            if (std::find(tools.begin(), tools.end(), tool) == tools.end()) tools.push_back(tool);

    // 12.
    Ref<SwitchToolController> switcher = SwitchToolController::I();
    const std::vector<int>& orderList = switcher->orderList;
    for (int tool : tools)
        if (tool < 0 || tool >= static_cast<int>(orderList.size()))
            throw std::out_of_range("SwitchToolController.orderList has no rank for tool index " +
                                    std::to_string(tool) + " that a section of level \"" + name() +
                                    "\" calls for");
    std::stable_sort(tools.begin(), tools.end(), [&orderList](int a, int b) {
        return orderList[static_cast<size_t>(a)] < orderList[static_cast<size_t>(b)];
    });

    // 13.
    switcher->SwitchTools(tools, true);
    // 14.
    int lowestIndex = tools.empty() ? 0 : tools.front();
    // 15.
    delayLevel_ = StartRoutine(DelayLevel(lowestIndex));
}

Routine LevelScript::DelayLevel(int lowestIndex) {
    co_await WaitSeconds(0.15);
    for (int i = 0; i < 8; ++i) co_await EndOfFrame{};

    Ref<LevelManager> levels = LevelManager::Instance();
    GameObject& road = *_levelRoadParent;
    GameObject& levelRoot = Require(road.parent(), "level root (the parent of _levelRoadParent)");

    // 3.
    _player = Instantiate(levels->playerPrefab, levels->charOffsetFromStart, kNoRotation, &road);
    playerChar = &Require(_player->GetComponentInChildren<PlayerBehaviour>(),
                          "PlayerBehaviour in the player template");
    // 4.
    playerChar->currentToolSwitch->Toolswitch(lowestIndex);
    // 5.
    GameObject* followed = _player->transform().GetChild(2)->gameObject();
    CameraManager::Instance()->SetTarget(followed, nullptr);
    TacManager::Instance()->AddTrans(followed);
    // 6. Bots get no tool here: their tool holders take tool 0 on their first frame.
    for (int j = 1; j < levels->playerCount; ++j) {
        glm::vec3 position =
            levels->charOffsetFromStart + kWorldLeft * (levels->offsetBetweenLanes * static_cast<float>(j));
        GameObject* bot = Instantiate(levels->enemyPrefab, position, kNoRotation, &levelRoot);
        botChars.emplace_back(&Require(bot->GetComponentInChildren<CharacterBehaviour>(),
                                       "CharacterBehaviour in the bot template"));
        TacManager::Instance()->AddTrans(bot->transform().GetChild(0)->gameObject());
    }
    // 7.
    ProgressBarManager::Instance()->SetData(_start.get(), levelEnd.get(), _player.get());
    // 8.
    GameManager::Instance()->ChangeAllCharsCanPlay(false);
    // 9.
    if (Ref<ThemeChanger> themes = ThemeChanger::I())
        themes->ChangeTheme(currentTheme);
    else
        Log::Warning("level \"" + name() +
                     "\": the scene has no ThemeChanger, so the theme's colours are not applied");
    // 10.
    ProgressBarManager::Instance()->SetBeforeGameProgressBar();
    // 11.
    if (onLevelGenerated) onLevelGenerated();
    // 12.
    _levelIsDone = true;
    // 13.
    SwitchToolController::I()->ButtonHolders.at(0).bump->buttonBump();
    // 14.
    UIManager::Instance()->UpgradeButton->SetActive(LevelManager::LevelCount != 0);
}

std::vector<TemplateRef>& LevelScript::Suffle(std::vector<TemplateRef>& list) {
    ShuffleInPlace(list);
    return list;
}

std::vector<int>& LevelScript::Suffle(std::vector<int>& list) {
    ShuffleInPlace(list);
    return list;
}
