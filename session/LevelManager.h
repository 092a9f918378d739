#pragma once

#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "level/LevelScript.h"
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
    TemplateRef enemyPrefab;
    TemplateRef playerPrefab;
    float offsetBetweenLanes = -5.0f;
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
        visit("enemyPrefab", enemyPrefab);
        visit("playerPrefab", playerPrefab);
        visit("offsetBetweenLanes", offsetBetweenLanes);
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
