#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/resources/ObjectTemplate.h"
#include "racers/CharacterBehaviour.h"
#include "racers/PlayerBehaviour.h"

class PlatformScript;
class ThemeList;

// The most racers side by side, one lane each (LevelManager.playerCount, LevelSpawn.playerCount).
constexpr int kMaxPlayerCount = 8;

// A level instance: on its first frame it lays out the track (start, the level's sections, end),
// copies the road into one lane per extra racer, offers the tools the track calls for, and a
// moment later creates the racers. A template that arrives with _levelIsDone set is a ready-made
// level: nothing is generated for it.
class LevelScript : public Component {
public:
    Ref<GameObject> _start;
    Ref<GameObject> levelEnd;
    Ref<GameObject> _player;
    Ref<GameObject> _levelRoadParent;
    int _levelLenght = 0;
    bool _levelIsDone = false;
    Ref<PlayerBehaviour> playerChar;
    std::vector<Ref<CharacterBehaviour>> botChars;
    ThemeList* currentTheme = nullptr;
    std::vector<Ref<CharacterBehaviour>> finishedChars;
    std::vector<TemplateRef> levelData;
    std::function<void()> onLevelGenerated;

    void Start() override;
    void GenerateLevel();
    void GenerateLevelButton();
    ThemeList* GetLevelTheme() const { return currentTheme; }
    // Racers of the generated level, the player included (LevelManager.PlayerCountFor).
    int playerCount() const { return playerCount_; }

    // In-place shuffles: position i swaps with one drawn from [i, count).
    std::vector<TemplateRef>& Suffle(std::vector<TemplateRef>& list);
    std::vector<int>& Suffle(std::vector<int>& list);

    void Fields(FieldVisitor& visit) override {
        visit("_start", _start);
        visit("levelEnd", levelEnd);
        visit("_player", _player);
        visit("_levelRoadParent", _levelRoadParent);
        visit("_levelLenght", _levelLenght);
        visit("_levelIsDone", _levelIsDone);
        visit("playerChar", playerChar);
        visit("botChars", botChars);
        visit("finishedChars", finishedChars);
        visit("levelData", levelData);
    }

private:
    // The steps of GenerateLevel, in order.
    std::vector<Ref<GameObject>> CollectLevelHierarchy();
    void ReloadTheme();
    void DestroyLeftovers(const std::vector<Ref<GameObject>>& leftovers);
    void TakeLevelSections();
    GameObject* PlaceStart(std::vector<Ref<PlatformScript>>& platforms);
    GameObject* PlaceSections(GameObject& start, std::vector<Ref<PlatformScript>>& platforms);
    void PlaceEnd(GameObject& last, std::vector<Ref<PlatformScript>>& platforms);
    void CopyRoadIntoLanes();
    // Start or end: a template that does not load is an error, and an empty stretch stands in.
    GameObject* PlaceSection(const TemplateRef& source, const char* field, glm::vec3 position,
                             glm::quat rotation);
    static std::vector<int> ToolsCalledFor(const std::vector<Ref<PlatformScript>>& platforms);
    // A tool with no rank is an error naming the section that lists it, and is ranked last.
    void SortByRank(std::vector<int>& tools, const std::vector<Ref<PlatformScript>>& platforms) const;

    // The racer set-up, and its steps.
    Routine DelayLevel(int lowestIndex);
    void SpawnPlayer(int startingTool);
    void SpawnBots();
    void ApplyTheme();

    // The parent of the road root.
    GameObject& levelRoot() const;
    static void RecordPlatform(GameObject& section, std::vector<Ref<PlatformScript>>& platforms);
    // Pulls a section just created at an exit point back so that its entry point meets it.
    static void Align(GameObject& section);

    RoutineHandle delayLevel_;
    // How many racers this level races, the player included: one lane each.
    int playerCount_ = 1;
};
