/*
 * Checks how the stored level count becomes a level: its name, its theme, its number of racers and
 * the speed of its bots. The fixture tests call the manager's methods directly on a dormant
 * object, while the scene tests build real levels and look at what stands in them. The static
 * LevelCount is the input to most of the rules and outlives a single call, so tests set it or load
 * it from the settings before asking. Counts start at 0, and a count whose successor divides by 5
 * is a bonus level.
 */
#include <gtest/gtest.h>

#include <limits>

#include "level/LevelMatrixHolder.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "racers/EnemyBehaviour.h"
#include "racers/SpeedBoost.h"
#include "tests/support/GameScene.h"

namespace {
// Numbers the names from 0, so a name tells which index was picked: Names("N", 3) gives N0, N1,
// N2.
std::vector<std::string> Names(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// The name the manager would build for a count: "N<index>" or "B<index>".
std::string Pick(LevelManager& manager, int count) {
    // Writes the static count and leaves it set. The choice below is on count + 1: count 4 gives
    // 5, which divides by 5 and takes a bonus name, while count 5 gives 6 and a normal one.
    LevelManager::LevelCount = count;
    return (count + 1) % 5 != 0 ? manager.GetLevelName() : manager.GetBonusName();
}

class LevelManagerTest : public ::testing::Test {
protected:
    // Must stay declared above manager, whose initializer already creates an object in this
    // engine's scene. Members are initialized in order of declaration.
    TestEngine test;
    LevelManager* manager = [this] {
        GameObject* holder = test.scene().CreateObject("levels");
        holder->SetDormant(true);  // fields only: no level is built
        return holder->AddComponent<LevelManager>();
    }();
};

TEST_F(LevelManagerTest, PlayOrderTakesEveryFifthLevelFromTheBonusList) {
    manager->_levelNames = Names("N", 10);
    manager->_bonusLevelNames = Names("B", 3);
    // Normal names start at index 1 and skip the bonus levels already passed: count 5 is the sixth
    // level with one bonus before it, so 6 - 1 = 5 gives N5, and count 10 gives 11 - 2 = 9.
    const char* expected[] = {"N1", "N2", "N3", "N4", "B0", "N5", "N6", "N7", "N8", "B1", "N9"};
    for (int count = 0; count <= 10; ++count)
        EXPECT_EQ(Pick(*manager, count), expected[count]) << "count " << count;
}

TEST_F(LevelManagerTest, NormalNamesWrapAroundTheList) {
    manager->_levelNames = Names("N", 20);
    manager->_bonusLevelNames = Names("B", 3);
    EXPECT_EQ(Pick(*manager, 23), "N0") << "(24 - 4) mod 20: first use of index 0";
    EXPECT_EQ(Pick(*manager, 24), "B1") << "count 24 is the fifth bonus level: (25/5 - 1) mod 3";
    // Level 26 has five bonus levels before it: 26 - 5 = 21, and 21 mod 20 = 1.
    EXPECT_EQ(Pick(*manager, 25), "N1");
}

TEST_F(LevelManagerTest, EmptyNameListsAreReportedNotDividedBy) {
    LevelManager::LevelCount = 0;
    EXPECT_THROW(manager->GetLevelName(), std::out_of_range);
    // Count 4 is the first bonus level, so each name list is asked for at a count that would
    // really use it.
    LevelManager::LevelCount = 4;
    EXPECT_THROW(manager->GetBonusName(), std::out_of_range);
}

TEST_F(LevelManagerTest, ThemeChangesEveryFourLevelsOverTheFirstFour) {
    // The pool has a fifth theme to show that it is not reached: 16 / 4 = 4, and 4 mod 4 leads
    // back to theme 0.
    manager->levelThemePool.resize(5);
    for (auto [count, theme] :
         std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {4, 1}, {8, 2}, {12, 3}, {15, 3}, {16, 0}}) {
        LevelManager::LevelCount = count;
        EXPECT_EQ(manager->GetLevelTheme(), &manager->levelThemePool[static_cast<size_t>(theme)])
            << "count " << count;
    }
    EXPECT_EQ(manager->bonusLevelIndex, 0) << "no theme was complete: no rotation";
}

TEST_F(LevelManagerTest, CompleteThemeRotatesOverAllButTheLastThemeAndResetsIt) {
    manager->levelThemePool.resize(4);
    LevelManager::LevelCount = 0;
    std::vector<int> visited;
    for (int i = 0; i < 4; ++i) {
        // Count 0 maps to theme 0, so that is the one to complete. It is filled again on each pass
        // because the third pass picks theme 0 itself and empties it.
        manager->levelThemePool[0].levelOpenPercentage = 100.0f;
        ThemeList* chosen = manager->GetLevelTheme();
        visited.push_back(manager->bonusLevelIndex);
        EXPECT_EQ(chosen, &manager->levelThemePool[static_cast<size_t>(manager->bonusLevelIndex)]);
        EXPECT_FLOAT_EQ(chosen->levelOpenPercentage, 0.0f);
        EXPECT_EQ(test.settings().GetInt("bonusLevelIndex"), manager->bonusLevelIndex);
    }
    // The index steps round the first three of the four themes, the last being left out: 1, 2,
    // then 3 mod 3 = 0, then 1.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_FLOAT_EQ(test.settings().GetFloat("levelOpenPercentage", -1), 0.0f);
    EXPECT_EQ(test.settings().GetInt("themeLevelIndex", -1), 0);

    manager->levelThemePool.resize(3);
    // Count 12 belongs to theme 3, an index that the shortened pool no longer has.
    LevelManager::LevelCount = 12;
    EXPECT_THROW(manager->GetLevelTheme(), std::out_of_range) << "fewer than four themes";
}

TEST_F(LevelManagerTest, WinAdvancesAndStoresTheCountAndTheThemeProgress) {
    manager->levelThemePool.resize(4);
    LevelManager::LevelCount = 2;
    // GetLevelTheme returns a pointer into the pool, so the 40 is written to the theme itself,
    // where the win below finds it and stores it.
    manager->GetLevelTheme()->levelOpenPercentage = 40.0f;
    manager->IncLevelCount();
    EXPECT_EQ(LevelManager::LevelCount, 3);
    EXPECT_EQ(test.settings().GetInt("Level"), 3);
    EXPECT_EQ(test.settings().GetInt("themeLevelIndex"), 1);
    EXPECT_FLOAT_EQ(test.settings().GetFloat("levelOpenPercentage"), 40.0f);
}

// A stored count the levels cannot serve is brought back into range with a warning; a win at the
// last servable count stays there.
TEST_F(LevelManagerTest, StoredCountsOutsideWhatTheLevelsServeAreClamped) {
    // Two below the largest int, so that count + 1 still fits, and kLast + 2 in the table is the
    // largest int itself and not an overflow.
    constexpr int kLast = std::numeric_limits<int>::max() - 2;
    struct Case {
        int stored;
        int listLength;  // a level list without endless draws; 0: no list in the scene
        int played;
    };
    const Case cases[] = {{5, 0, 5},
                          {-3, 0, 0},
                          {std::numeric_limits<int>::min(), 0, 0},
                          {kLast, 0, kLast},
                          {kLast + 2, 0, kLast},
                          {7, 3, 2},
                          {2, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", list of " + std::to_string(c.listLength));
        GameObject* object = nullptr;
        if (c.listLength > 0) {
            object = test.scene().CreateObject("matrix");
            object->SetDormant(true);
            object->AddComponent<LevelMatrixHolder>()->levels.resize(static_cast<size_t>(c.listLength));
        }
        test.settings().SetInt("Level", c.stored);
        // Cleared for each case, as the warnings are counted per case.
        test.log().Clear();
        // Called by hand so that one manager reads the stored count again for each case.
        manager->Awake();
        EXPECT_EQ(LevelManager::LevelCount, c.played);
        EXPECT_EQ(test.log().Count("warning: the stored \"Level\" " + std::to_string(c.stored)),
                  c.played == c.stored ? 0 : 1);
        if (object) {
            test.scene().Destroy(object);
            // Destroy takes effect at the end of a frame. Without this step the old list could
            // still be in the scene when the next case looks for one.
            test.Frame();
        }
    }

    manager->levelThemePool.resize(4);
    LevelManager::LevelCount = kLast;
    manager->GetLevelTheme();
    // A win at the last servable count must neither overflow nor move on, and the stored value
    // stays the same too.
    manager->IncLevelCount();
    EXPECT_EQ(LevelManager::LevelCount, kLast);
    EXPECT_EQ(test.settings().GetInt("Level"), kLast);
    std::string name;
    manager->_levelNames = {"a", "b", "c"};
    manager->_bonusLevelNames = {"x"};
    EXPECT_NO_THROW(name = (kLast + 1) % 5 != 0 ? manager->GetLevelName() : manager->GetBonusName());
}

// A win while another program locks the store still advances the count and the theme; both reach
// the file once it is released.
TEST_F(LevelManagerTest, WinsAdvanceWhileTheStoreIsLocked) {
    // Declared before the two stores on its file, so it is destroyed after them, once both have
    // been closed.
    TempFolder folder;
    auto game = Settings::OpenForGame(folder / "settings.db");
    auto tool = Settings::Open(folder / "settings.db");
    Settings::SetActive(game.get());
    manager->levelThemePool.resize(4);
    LevelManager::LevelCount = 2;
    manager->GetLevelTheme();
    {
        // The batch holds the lock until the closing brace, so both wins happen while the game
        // cannot write to the file.
        Settings::Batch lock = tool->Begin();
        manager->IncLevelCount();
        manager->IncLevelCount();
    }
    EXPECT_EQ(LevelManager::LevelCount, 4);
    // The game's own store already answers 4 although the file could not be written, so play goes
    // on from the new values.
    EXPECT_EQ(game->GetInt("Level"), 4);
    // Two wins fail to save but only one error is logged, so a long lock does not flood the log.
    EXPECT_EQ(test.log().Count("error: "), 1);
    game->RetryPending(0);
    game->RetryPending(Settings::kRetrySeconds);
    // Puts the fixture's settings back before game is destroyed at the end of the test, since the
    // active pointer is a raw one and would dangle.
    Settings::SetActive(&test.settings());
    EXPECT_EQ(tool->GetInt("Level"), 4);
    EXPECT_EQ(tool->GetInt("themeLevelIndex"), 2);
}

TEST(LevelManagerSceneTest, StartLevelOverrideAndSampleLevelOverride) {
    RegisterGameTypesOnce();
    TestEngine test;
    ResourceRoot root(GameResourceRoot(), {TestResourceRoot()});  // the ready-made levels are test data
    test.settings().SetInt("Level", 2);

    // Replaces the whole scene with one that holds a single manager with the given JSON fields.
    // The frame at the end lets it start up and build its level, so the instance returned is ready
    // to be questioned.
    auto build = [&](const char* fields) {
        nlohmann::json scene = nlohmann::json::parse(R"({"objects":[{"name":"levels","components":[
            {"type":"LevelManager","fields":)" + std::string(fields) +
                                                     R"(}]}]})");
        ObjectTemplate source{"test", "test scene", scene};
        test.scene().Clear();
        Resources::InstantiateScene(source, test.scene());
        test.Frame();
        return LevelManager::Instance();
    };

    Ref<LevelManager> manager = build(R"({"_levelNames":["Level0","Level1","Level2","Level3"],
        "_bonusLevelNames":["Bonus0"],"levelThemePool":[{},{},{},{}],"_setStartLevel":true,"_levelIndex":7})");
    EXPECT_EQ(LevelManager::LevelCount, 7);
    EXPECT_EQ(test.settings().GetInt("Level"), 7) << "stored whatever was there before";
    EXPECT_EQ(manager->GetLevel()->gameObject()->name(), "Level3") << "n = 8: index 7 mod 4";

    // Index 4 would be a bonus level by the normal rule, so this also shows that the sample level
    // comes before the bonus list.
    build(R"({"_levelNames":["Level0"],"_bonusLevelNames":["Bonus0"],"levelThemePool":[{},{},{},{}],
        "_useSampleLevel":true,"_sampleLevel":"Levels/Level2","_setStartLevel":true,"_levelIndex":4})");
    EXPECT_EQ(LevelManager::_currentLevel->gameObject()->name(), "Level2")
        << "bonus levels use the sample too";
    // A Ref turns false once its object is destroyed, which lets the test watch the old level
    // through the replacement.
    Ref<LevelScript> old = LevelManager::_currentLevel;
    LevelManager::Instance()->SendNewLevel();
    EXPECT_TRUE(old) << "the old level goes at the end of the frame";
    test.Frame();
    EXPECT_FALSE(old);
    EXPECT_TRUE(LevelManager::_currentLevel);
}

TEST(LevelManagerSceneTest, FreshInstallStartsAtNameOneAndTheFifthLevelIsBonusZero) {
    GameScene s{GameScene::kReadyMadeScene};
    s.Frame();
    EXPECT_EQ(s.levelName(), "Level1");
    // Four wins take the count from 0 to 4, where count + 1 = 5 gives the first bonus level.
    for (int win = 0; win < 4; ++win) {
        s.StartRace();
        s.WinAndContinue();
    }
    s.RunUntilStartable();
    EXPECT_EQ(s.levelName(), "Bonus0");
    EXPECT_EQ(s.settings().GetInt("Level"), 4);
}

TEST_F(LevelManagerTest, RacerCountAndBotSpeedGrowWithTheLevelCount) {
    manager->playerCount = 3;
    // Each pair is a starting count and a number of racers, listed out of order on purpose. The
    // highest start reached applies, so count 30 gets 5 although it has passed 9 as well.
    manager->playerCountFromLevel = {{20, 5}, {9, 4}};
    manager->botSpeedFromLevel = 19;
    manager->botSpeedPerLevel = 0.01f;
    manager->botSpeedMax = 1.2f;
    struct Case {
        int count;
        int racers;
        float botSpeed;
    };
    // Counts 9, 14 and 19 are bonus levels and keep 3 racers. The speed factor is 1 + 0.01 for
    // each level past 19, so count 30 gives 1.11, and count 1000 stops at the maximum of 1.2.
    for (Case c : {Case{0, 3, 1.0f}, Case{8, 3, 1.0f}, Case{9, 3, 1.0f}, Case{10, 4, 1.0f}, Case{14, 3, 1.0f},
                   Case{19, 3, 1.0f}, Case{20, 5, 1.01f}, Case{30, 5, 1.11f}, Case{1000, 5, 1.2f}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(manager->PlayerCountFor(c.count), c.racers) << "pairs in any order; bonus levels keep 3";
        EXPECT_NEAR(manager->BotSpeedFactorFor(c.count), c.botSpeed, 1e-5f);
    }
}

TEST_F(LevelManagerTest, BotsTakeTheLanesBesideThePlayersFromTheLeft) {
    struct Case {
        int playerLane;
        int racers;
        std::vector<int> lanes;  // of the player, then of each bot
    };
    // Lanes are relative to the player. With the player in lane 1 of 4, the bots fill lanes 0, 2
    // and 3, which gives -1, 1, 2. A lane outside the track is brought to the nearest one: 5 with
    // two racers becomes lane 1, and -3 becomes lane 0.
    for (const Case& c : {Case{0, 3, {0, 1, 2}}, Case{1, 3, {0, -1, 1}}, Case{1, 4, {0, -1, 1, 2}},
                          Case{2, 4, {0, -2, -1, 1}}, Case{5, 2, {0, -1}}, Case{-3, 2, {0, 1}}}) {
        SCOPED_TRACE(testing::Message() << "player lane " << c.playerLane << ", " << c.racers << " racers");
        manager->playerLane = c.playerLane;
        std::vector<int> lanes;
        for (int racer = 0; racer < c.racers; ++racer) lanes.push_back(manager->LaneOf(racer, c.racers));
        EXPECT_EQ(lanes, c.lanes);
    }
}

// The game's own list: racers per level as the scene sets them, the bot speed factor on every
// bot, and bonus levels keeping their bonus tracks past the list's end.
TEST(LevelManagerSceneTest, LevelsRaceTheirRacerCountAndEndlessBonusLevelsStayBonus) {
    struct Case {
        int count;
        size_t bots;
        float botSpeed;
        bool bonus;
    };
    for (Case c : {Case{8, 2, 1.0f, false}, Case{10, 3, 1.005f, false}, Case{14, 2, 1.0f, true},
                   Case{60, 3, 1.15f, false}, Case{64, 2, 1.0f, true}, Case{69, 2, 1.0f, true}}) {
        SCOPED_TRACE(c.count);
        // The count is stored before the scene loads, so the manager starts directly at that level
        // without playing up to it.
        GameScene s("Scenes/Main", [&](Settings& settings) { settings.SetInt("Level", c.count); });
        s.RunUntilStartable();
        LevelScript& level = s.level();
        ASSERT_EQ(level.botChars.size(), c.bots);
        EXPECT_EQ(level.playerCount(), static_cast<int>(c.bots) + 1);
        // One lane per racer: the road and its copies under the level root.
        size_t lanes = 0;
        // The bots are children of the level root too, so children with an EnemyBehaviour are left
        // out and the rest count as lanes. Anything else placed directly under the root would
        // upset this number.
        for (size_t i = 0; i < level.gameObject()->childCount(); ++i)
            lanes += level.gameObject()->child(i)->GetComponentInChildren<EnemyBehaviour>() ? 0 : 1;
        EXPECT_EQ(lanes, c.bots + 1);
        std::vector<float> botX;
        for (const Ref<CharacterBehaviour>& bot : level.botChars) {
            EXPECT_NEAR(dynamic_cast<EnemyBehaviour&>(*bot).speedFactor, c.botSpeed, 1e-5f);
            botX.push_back(bot->gameObject()->transform().position().x);
        }
        const float lane = -s.levels().offsetBetweenLanes;
        EXPECT_NEAR(botX.at(0), -lane, 1e-3f) << "a rival on the player's left";
        EXPECT_NEAR(botX.at(1), lane, 1e-3f) << "and one on its right";
        // Holds in the cases with faster bots as well, so the bot factor must not leak into the
        // player's speeds.
        EXPECT_NEAR(level.playerChar->gameObject()->GetComponent<SpeedBoost>()->heldSpeed, 15.0f, 1e-5f)
            << "the player keeps its speeds";
        ASSERT_FALSE(level.levelData.empty());
        // A bonus level must consist of bonus sections throughout. A normal one may contain coin
        // or trampoline sections, so only its first section is checked, and only against the Bonus
        // prefix.
        for (const TemplateRef& section : level.levelData) {
            const bool bonusSection = section->path.starts_with("Sections/Bonus") ||
                                      section->path.starts_with("Sections/Coins") ||
                                      section->path.starts_with("Sections/TrampolineGap");
            if (c.bonus) {
                EXPECT_TRUE(bonusSection) << section->path;
            }
        }
        if (!c.bonus) {
            EXPECT_FALSE(level.levelData.front()->path.starts_with("Sections/Bonus"))
                << level.levelData.front()->path;
        }
    }
}

TEST(LevelManagerAuthoringTest, NamesComeFromTheFoldersAndMissingOnesAreReported) {
    TempFolder folder;
    // Beta is written before Alpha and a text file lies beside them, so the result must be sorted,
    // limited to templates and free of extensions.
    folder.Write("Levels/Beta.json", "{}");
    folder.Write("Levels/Alpha.json", "{}");
    folder.Write("Levels/notes.txt", "not a template");
    folder.Write("Bonus/Gold.json", "{}");
    ResourceRoot root(folder.path());
    TestEngine test;
    GameObject* holder = test.scene().CreateObject("levels");
    holder->SetDormant(true);
    LevelManager& manager = *holder->AddComponent<LevelManager>();

    manager.GetLevelNames();
    EXPECT_EQ(manager._tempLevelNames, (std::vector<std::string>{"Alpha", "Beta"}));
    // The Turkish message is compared literally, with the 2 being the number of names found, so
    // changing the wording in the manager breaks this check.
    EXPECT_TRUE(test.log().Contains("info: 2 adet level temp array içine konuldu."));
    EXPECT_TRUE(manager._levelNames.empty()) << "staged only";
    manager.SetLevelNames();
    EXPECT_EQ(manager._levelNames, manager._tempLevelNames);
    EXPECT_TRUE(test.log().Contains("info: Level isimleri asıl array içine aktarıldı."));

    // Gamma has no file behind it. One error in total shows that Alpha and Beta were found and
    // only the missing name is reported.
    manager._levelNames.push_back("Gamma");
    manager.CheckLevelNames();
    EXPECT_EQ(test.log().Count("error: Error name level :  "), 1);
    EXPECT_TRUE(test.log().Contains("error: Error name level :  Gamma"));

    // Bonus names go straight into the list in use, without the staging step that level names pass
    // through.
    manager.GetBonuseNames();
    EXPECT_EQ(manager._bonusLevelNames, (std::vector<std::string>{"Gold"}));
    manager._bonusLevelNames.push_back("Silver");
    manager.CheckBonusNames();
    EXPECT_TRUE(test.log().Contains("error: Error name bonus :  Silver"));
}
}  // namespace
