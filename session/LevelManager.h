#pragma once

#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "level/LevelScript.h"
#include "level/Vector2Int.h"
#include "platform/core/Random.h"
#include "platform/resources/ObjectTemplate.h"
#include "themes/ThemeList.h"

// Decides which level is played: the stored level counter, normal and bonus level names, the
// level instance in the scene and the theme of each level.
class LevelManager : public Component {
public:
    static Ref<LevelManager> Instance() { return FindInstance(_instance); }

    std::vector<std::string> _levelNames;
    bool _setStartLevel = false;
    int _levelIndex = 0;
    bool _useSampleLevel = false;
    TemplateRef _sampleLevel;
    std::vector<std::string> _tempLevelNames;
    std::vector<std::string> _bonusLevelNames;
    int playerCount = 2;
    // Later levels race more bots: from level count x on, y racers (the pair with the highest x
    // that the count reaches); playerCount before the first pair and on bonus levels.
    std::vector<Vector2Int> playerCountFromLevel;
    // Bots run faster past botSpeedFromLevel: their ground speeds grow by botSpeedPerLevel of
    // themselves per level count, up to botSpeedMax times (not on bonus levels).
    int botSpeedFromLevel = 20;
    float botSpeedPerLevel = 0.0f;
    float botSpeedMax = 1.0f;
    TemplateRef enemyPrefab;
    TemplateRef playerPrefab;
    float offsetBetweenLanes = -5.0f;
    // The player's lane among the racers' lanes, counted from the left: 0 puts every bot to its
    // right, 1 puts one bot to its left, so that a racer runs beside the player on each side.
    int playerLane = 0;
    glm::vec3 charOffsetFromStart{0.0f, 0.75f, 5.5f};
    static inline int LevelCount = 0;
    static inline Ref<LevelScript> _currentLevel;
    std::vector<ThemeList> levelThemePool;
    int bonusLevelIndex = 0;
    ThemeList* currentTheme = nullptr;

    void Awake() override;
    void Start() override;

    LevelScript* SendNewLevel();
    // Every fifth level, counted from one, is a bonus level.
    static bool IsBonusLevel(int levelCount) { return (levelCount + 1) % 5 == 0; }
    void IncLevelCount();
    int GetLevelCount() const { return LevelCount; }
    LevelScript* GetLevel() const { return _currentLevel.get(); }
    // The track sections of level LevelCount from the scene's level list; none (a track of start
    // and end only, with an error line) when the list cannot give any.
    std::vector<TemplateRef> GetLevelPrefabs();
    ThemeList* GetLevelTheme();
    ThemeList* GetNextTheme();
    // How many racers the level at `levelCount` races, the player included.
    int PlayerCountFor(int levelCount) const;
    // How far racer `racer` (0 the player, then the bots) of a level of `count` racers runs from
    // the player's lane, in lanes: the bots take the other lanes from the left.
    int LaneOf(int racer, int count) const;
    // The factor on the bots' ground speeds at `levelCount` (1 up to botSpeedFromLevel and on
    // bonus levels).
    float BotSpeedFactorFor(int levelCount) const;

    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = 0; i + 1 < static_cast<int>(list.size()); ++i) {
            int j = Random::Range(i, static_cast<int>(list.size()));
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

    // Authoring operations: they fill and check the name lists from the Resources folders.
    void GetLevelNames();
    void SetLevelNames();
    void CheckLevelNames();
    void GetBonuseNames();
    void CheckBonusNames();

    std::string GetLevelName() const;
    std::string GetBonusName() const;

    void Fields(FieldVisitor& visit) override {
        visit("_levelNames", _levelNames);
        visit("_setStartLevel", _setStartLevel);
        visit("_levelIndex", _levelIndex);
        visit("_useSampleLevel", _useSampleLevel);
        visit("_sampleLevel", _sampleLevel);
        visit("_tempLevelNames", _tempLevelNames);
        visit("_bonusLevelNames", _bonusLevelNames);
        visit("playerCount", playerCount);
        visit("playerCountFromLevel", playerCountFromLevel);
        visit("botSpeedFromLevel", botSpeedFromLevel);
        visit("botSpeedPerLevel", botSpeedPerLevel);
        visit("botSpeedMax", botSpeedMax);
        visit("enemyPrefab", enemyPrefab);
        visit("playerPrefab", playerPrefab);
        visit("offsetBetweenLanes", offsetBetweenLanes);
        visit("playerLane", playerLane);
        visit("charOffsetFromStart", charOffsetFromStart);
        visit("levelThemePool", levelThemePool);
        visit("bonusLevelIndex", bonusLevelIndex);
    }

private:
    LevelScript* GetLevelData(const std::string& value);
    LevelScript* GetBonusData(const std::string& value);
    LevelScript* InstantiateLevel(const TemplateRef& level);
    // Where GetLevelName and GetBonusName read in their lists; out_of_range for an empty list.
    size_t LevelNameIndex() const;
    size_t BonusNameIndex() const;
    LevelScript* BuildLevel(bool bonus);
    LevelScript* BuildPlainLevel();
    // The highest level count the list and its endless draws can serve, and a count brought into
    // 0..that with a warning naming where it came from.
    static int LastServableLevelCount();
    static int ServableLevelCount(int count, const std::string& source);
    std::vector<std::string> GetLevelNamesFromResources(const std::string& name);
    void CheckNamesInArray(const std::vector<std::string>& names, const std::string& folder,
                           const std::string& message);

    static inline Ref<LevelManager> _instance;
};
