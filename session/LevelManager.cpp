/*
 * Decides which level is played and builds it. Awake settles LevelCount from the settings or the
 * authored start level, Start checks the authored numbers and builds the first level, and
 * SendNewLevel later replaces it. LevelCount is the shared key: names, track sections, themes,
 * racer counts and bot speed are worked out from it, and IncLevelCount moves it on and stores it.
 * Content that fails to load is logged and replaced by something simpler, down to a bare level, so
 * that callers still get a level to wait for.
 */
#include "session/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/AuthoredBounds.h"
#include "level/LevelMatrixHolder.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"

namespace {
// The labels show the count plus two: the count stops short of the int limit by that much.
constexpr int kLastLevelCount = std::numeric_limits<int>::max() - 2;
}  // namespace

void LevelManager::Awake() {
    LevelCount = ServableLevelCount(Settings::Active().GetInt("Level", 0), "the stored \"Level\"");
    bonusLevelIndex = Settings::Active().GetInt("bonusLevelIndex", 0);
    // An empty pool has no valid index, so the check is skipped for it. The corrected index is not
    // written back here; GetNextTheme stores it when it next moves on.
    if (!levelThemePool.empty() &&
        (bonusLevelIndex < 0 || bonusLevelIndex >= static_cast<int>(levelThemePool.size()))) {
        Log::Warning("the stored \"bonusLevelIndex\" " + std::to_string(bonusLevelIndex) +
                     " names no theme of the " + std::to_string(levelThemePool.size()) +
                     " in levelThemePool; 0 is used");
        bonusLevelIndex = 0;
    }
    // Overrides the player's stored progress and overwrites it. It has to happen in Awake, since
    // Start builds a level from LevelCount.
    if (_setStartLevel) {
        LevelCount = ServableLevelCount(_levelIndex, "LevelManager._levelIndex");
        Settings::Active().SetInt("Level", LevelCount);
    }
}

int LevelManager::LastServableLevelCount() {
    // Past the list the levels are drawn from its chosen stretches, without end; with none to draw
    // from, the list's last level is the last one there is.
    const Ref<LevelMatrixHolder> holder = LevelMatrixHolder::Instance();
    // With 40 levels and no intervals the last count is 39. A missing holder or an empty level
    // list does not limit the count.
    if (holder && holder->randomLevelIntervals.empty() && !holder->levels.empty())
        return static_cast<int>(holder->levels.size()) - 1;
    return kLastLevelCount;
}

int LevelManager::ServableLevelCount(int count, const std::string& source) {
    const int last = LastServableLevelCount();
    // With a last count of 39, a stored 50 is played as 39 and a stored -3 as 0. The caller
    // decides whether the result is stored.
    const int served = std::clamp(count, 0, last);
    if (served != count)
        Log::Warning(source + " " + std::to_string(count) + " lies outside the level counts 0.." +
                     std::to_string(last) + " that the levels can serve; level count " +
                     std::to_string(served) + " is played");
    return served;
}

void LevelManager::Start() {
    playerCount = WithinAuthoredBounds(playerCount, 1, kMaxPlayerCount,
                                       AuthoredAt(sourceFile(), "LevelManager.playerCount"));
    for (size_t k = 0; k < playerCountFromLevel.size(); ++k)
        playerCountFromLevel[k].y = WithinAuthoredBounds(
            playerCountFromLevel[k].y, 1, kMaxPlayerCount,
            AuthoredAt(sourceFile(), "LevelManager.playerCountFromLevel[" + std::to_string(k) + "]"));
    // The finite checks are needed because comparisons with NaN are false and would let it pass. A
    // maximum below 1 must not reach BotSpeedFactorFor, where std::clamp would get an upper bound
    // under its lower one, which is undefined.
    if (botSpeedPerLevel < 0.0f || botSpeedMax < 1.0f || !std::isfinite(botSpeedPerLevel) ||
        !std::isfinite(botSpeedMax)) {
        Log::Error(AuthoredAt(sourceFile(), "LevelManager.botSpeedPerLevel") + ": " +
                   std::to_string(botSpeedPerLevel) + " with botSpeedMax " + std::to_string(botSpeedMax) +
                   " would slow the bots down; they keep their own speeds");
        botSpeedPerLevel = 0.0f;
        botSpeedMax = 1.0f;
    }
    // Comes last, so that whatever reads the counts and speeds during the build sees the checked
    // values.
    SendNewLevel();
}

int LevelManager::PlayerCountFor(int levelCount) const {
    if (IsBonusLevel(levelCount)) return playerCount;
    int count = playerCount;
    int from = std::numeric_limits<int>::min();
    // Takes the step with the highest x that the level has reached, so the list need not be
    // sorted; of two steps with equal x the later one wins. With steps (5, 3) and (10, 4), level
    // count 7 gives 3 racers, and level count 2 falls back to playerCount.
    for (const Vector2Int& step : playerCountFromLevel)
        if (step.x <= levelCount && step.x >= from) {
            from = step.x;
            count = step.y;
        }
    return count;
}

int LevelManager::LaneOf(int racer, int count) const {
    // Returns an offset from the player's lane, not a lane number. Racer 0 is the player, and the
    // others fill the remaining lanes from the lowest up, skipping the player's. With four racers
    // and playerLane 1, racers 1, 2 and 3 take lanes 0, 2 and 3 and get -1, 1 and 2. A playerLane
    // beyond the count becomes the last lane.
    const int player = std::clamp(playerLane, 0, std::max(count - 1, 0));
    if (racer <= 0) return 0;
    const int lane = racer - 1 < player ? racer - 1 : racer;
    return lane - player;
}

float LevelManager::BotSpeedFactorFor(int levelCount) const {
    // A bonus level is a reward run: its bots keep their own pace.
    if (levelCount <= botSpeedFromLevel || IsBonusLevel(levelCount)) return 1.0f;
    // Grows by a fixed share per level past botSpeedFromLevel. At 0.02 per level from level 10,
    // level 15 gives 1.1, until botSpeedMax caps it.
    float grown = 1.0f + botSpeedPerLevel * static_cast<float>(levelCount - botSpeedFromLevel);
    return std::clamp(grown, 1.0f, botSpeedMax);
}

LevelScript* LevelManager::SendNewLevel() {
    // Destruction is deferred to the end of the frame; the new level exists by then.
    if (_currentLevel) Destroy(_currentLevel->gameObject());
    LevelScript* level = BuildLevel(IsBonusLevel(LevelCount));
    // Assigned only after the build returns, so anything that runs during the build still finds
    // the previous level here.
    _currentLevel = level;
    return level;
}

LevelScript* LevelManager::BuildLevel(bool bonus) {
    // A shell that does not load gives way to the next name of the list, and when none loads to a
    // plain shell: the level's track is built all the same, so the cover always lifts.
    const std::vector<std::string>& names = bonus ? _bonusLevelNames : _levelNames;
    const std::string field = bonus ? "LevelManager._bonusLevelNames" : "LevelManager._levelNames";
    const auto unbuilt = [&](size_t index, bool last, const std::string& why) {
        Log::Error(AuthoredAt(sourceFile(), field + "[" + std::to_string(index) + "]") + ": " + why +
                   (last ? "" : "; the next level of the list is built instead"));
    };
    const auto sampleUnbuilt = [&](const std::string& why) {
        Log::Error(AuthoredAt(sourceFile(), "LevelManager._sampleLevel") + ": " + why);
    };
    try {
        // The sample level gets a single attempt; its failure goes to the outer handlers and on to
        // the plain level, without walking the name list.
        if (_useSampleLevel) return bonus ? GetBonusData(GetBonusName()) : GetLevelData(GetLevelName());
        const size_t start = bonus ? BonusNameIndex() : LevelNameIndex();
        for (size_t k = 0; k < names.size(); ++k) {
            // Walks the list in a circle from the level's own name and tries each name once: from
            // index 2 of three names the order is 2, 0, 1. The inner handlers swallow a failure so
            // that the loop goes on, while an empty list has already thrown at the start index and
            // skips the loop.
            const size_t index = (start + k) % names.size();
            const bool last = k + 1 == names.size();
            try {
                return bonus ? GetBonusData(names[index]) : GetLevelData(names[index]);
            } catch (const LoadError& e) {
                unbuilt(index, last, "level \"" + names[index] + "\" cannot be built: " + e.what());
            } catch (const MissingReference& e) {
                unbuilt(index, last, e.what());
            }
        }
    } catch (const std::out_of_range& e) {
        Log::Error(std::string(e.what()));
    } catch (const LoadError& e) {
        sampleUnbuilt(e.what());
    } catch (const MissingReference& e) {
        sampleUnbuilt(e.what());
    }
    Log::Error("no level template of " + field + " can be built for level count " +
               std::to_string(LevelCount) + "; a plain level is built");
    return BuildPlainLevel();
}

LevelScript* LevelManager::BuildPlainLevel() {
    // What every authored shell holds: a LevelScript on the root and the road under it.
    GameObject* root = gameObject()->scene().CreateObject("Level");
    GameObject* road = gameObject()->scene().CreateObject("Road", root);
    auto* level = root->AddComponent<LevelScript>();
    level->_levelRoadParent = road;
    return level;
}

std::string LevelManager::GetLevelName() const {
    return _levelNames.at(LevelNameIndex());
}

std::string LevelManager::GetBonusName() const {
    return _bonusLevelNames.at(BonusNameIndex());
}

size_t LevelManager::LevelNameIndex() const {
    if (_levelNames.empty())
        throw std::out_of_range("LevelManager._levelNames is empty: no level can be built");
    int n = LevelCount + 1;
    // Leaves every fifth number out, so the regular names run on without a gap across it: counts
    // 0, 1, 2 and 3 give 1, 2, 3 and 4, and count 5 gives 5, each then wrapped to the list's size.
    return static_cast<size_t>((n - n / 5) % static_cast<int>(_levelNames.size()));
}

size_t LevelManager::BonusNameIndex() const {
    if (_bonusLevelNames.empty())
        throw std::out_of_range("LevelManager._bonusLevelNames is empty: no bonus level can be built");
    int n = LevelCount + 1;
    // Steps one name per five levels: count 4 gives 0, count 9 gives 1. It needs a count of at
    // least 4, since below that n / 5 - 1 is negative and no valid index.
    return static_cast<size_t>((n / 5 - 1) % static_cast<int>(_bonusLevelNames.size()));
}

LevelScript* LevelManager::GetLevelData(const std::string& value) {
    // In sample mode the name is ignored and the same template serves regular and bonus levels.
    if (_useSampleLevel) return InstantiateLevel(_sampleLevel);
    return InstantiateLevel(Resources::LoadTemplate("Levels/" + value));
}

LevelScript* LevelManager::GetBonusData(const std::string& value) {
    if (_useSampleLevel) return InstantiateLevel(_sampleLevel);
    return InstantiateLevel(Resources::LoadTemplate("Bonus/" + value));
}

LevelScript* LevelManager::InstantiateLevel(const TemplateRef& level) {
    GameObject* instance = Instantiate(level);
    Log::Info("level \"" + level->path + "\" built for level count " + std::to_string(LevelCount));
    auto* script = instance->GetComponent<LevelScript>();
    if (!script) {
        // The unusable instance is removed before the throw, so it does not stay in the scene
        // beside the level that BuildLevel creates in its place.
        Destroy(instance);
        throw MissingReference("level template \"" + level->path + "\" has no LevelScript on its root");
    }
    return script;
}

std::vector<TemplateRef> LevelManager::GetLevelPrefabs() {
    Ref<LevelMatrixHolder> holder = LevelMatrixHolder::Instance();
    if (!holder) {
        Log::Error("the scene has no LevelMatrixHolder: level " + std::to_string(LevelCount) +
                   " is built with no track sections");
        // No sections is a valid answer: the caller gets an empty list rather than an exception,
        // and the error is only logged.
        return {};
    }
    try {
        return holder->GetLevel(LevelCount, IsBonusLevel(LevelCount));
    } catch (const std::out_of_range& e) {
        Log::Error(std::string(e.what()) + ": level " + std::to_string(LevelCount) +
                   " is built with no track sections");
        return {};
    }
}

void LevelManager::IncLevelCount() {
    // Needs GetLevelTheme or GetNextTheme to have picked a theme first. The theme's progress is
    // saved along with the level count, and it still moves on when the count has reached its
    // limit.
    Require(currentTheme, "current theme").levelIndex += 1;
    currentTheme->SaveThemeList();
    // Saturates: a count at the last servable level stays there.
    if (LevelCount < LastServableLevelCount()) LevelCount += 1;
    Settings::Active().SetInt("Level", LevelCount);
}

ThemeList* LevelManager::GetLevelTheme() {
    // Four levels in a row share a theme, and the cycle restarts after four themes: counts 0 to 3
    // give 0, 4 to 7 give 1, and 16 gives 0 again. A pool too small for the index makes at()
    // throw.
    int index = static_cast<int>(static_cast<float>(LevelCount) * 0.25f) % 4;
    // Points into levelThemePool itself, so changes made through it reach the pool, and resizing
    // the pool would leave it dangling.
    currentTheme = &levelThemePool.at(static_cast<size_t>(index));
    // In effect a test for exactly 100, as no nonzero difference is smaller than denorm_min: a
    // theme at 99.9 is still served, and a fully opened one gives way to the next.
    if (std::fabs(currentTheme->levelOpenPercentage - 100.0f) < std::numeric_limits<float>::denorm_min())
        currentTheme = GetNextTheme();
    return currentTheme;
}

ThemeList* LevelManager::GetNextTheme() {
    bonusLevelIndex += 1;
    if (bonusLevelIndex >= static_cast<int>(levelThemePool.size()) - 1) bonusLevelIndex = 0;
    // Stored at once, so the rotation carries on from here in the next session.
    Settings::Active().SetInt("bonusLevelIndex", bonusLevelIndex);
    currentTheme = &levelThemePool.at(static_cast<size_t>(bonusLevelIndex));
    currentTheme->Reset();
    return currentTheme;
}

std::vector<std::string> LevelManager::GetLevelNamesFromResources(const std::string& name) {
    std::vector<std::string> names = Resources::List(name);
    Log::Info(std::to_string(names.size()) + " adet level temp array içine konuldu.");
    return names;
}

void LevelManager::GetLevelNames() {
    // First of two steps: the names wait in _tempLevelNames, and the list in use changes only when
    // SetLevelNames copies them over. Bonus names go straight into their list.
    _tempLevelNames = GetLevelNamesFromResources("Levels");
}

void LevelManager::SetLevelNames() {
    _levelNames = _tempLevelNames;
    Log::Info("Level isimleri asıl array içine aktarıldı.");
}

void LevelManager::GetBonuseNames() {
    _bonusLevelNames = GetLevelNamesFromResources("Bonus");
}

void LevelManager::CheckNamesInArray(const std::vector<std::string>& names, const std::string& folder,
                                     const std::string& message) {
    // Only reports: each name without a resource in the folder is logged, and the list stays as it
    // is. BuildLevel would pass over such a name when its load fails.
    std::vector<std::string> present = Resources::List(folder);
    for (const std::string& name : names)
        if (std::find(present.begin(), present.end(), name) == present.end()) Log::Error(message + name);
}

void LevelManager::CheckLevelNames() {
    CheckNamesInArray(_levelNames, "Levels", "Error name level :  ");
}
void LevelManager::CheckBonusNames() {
    CheckNamesInArray(_bonusLevelNames, "Bonus", "Error name bonus :  ");
}
