/*
 * Checks how a level is generated from a list of sections: the track, its lane copies, the tool
 * buttons and the racers. Generation runs over several frames, and the tests rely on that order:
 * the track is there after two frames, while the racers follow after a wait. Tests that look at
 * the bare track therefore use Frames(2), and those that need racers or buttons use RunUntilDone.
 * Sections are described by SectionShape, and their joints are measured through child 0, the exit
 * point, and child 1, the entry point. The remaining tests cover generating again, a ready-made
 * level and a missing level list.
 */
#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "core/ToolIndex.h"
#include "level/LevelMatrixHolder.h"
#include "racers/SwitchToolController.h"
#include "session/GameManager.h"
#include "session/TacManager.h"
#include "session/UIManager.h"
#include "tests/support/LevelFixture.h"

namespace {
// Largest gap allowed between two joined points. It leaves room for float rounding that builds up
// over a chain of scaled and turned sections, yet is far below the offsets used in the shapes.
constexpr float kMeet = 1e-4f;

// Finds the point by child position, not by name, so a template whose first two children are
// swapped would be measured the wrong way round.
glm::vec3 Exit(GameObject& section) {
    return section.transform().GetChild(0)->position();
}
glm::vec3 Entry(GameObject& section) {
    return section.transform().GetChild(1)->position();
}

// Compares the distance between the points, not each axis by itself, and the limit itself already
// fails because the comparison is strict.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float within, const std::string& what) {
    EXPECT_LT(glm::length(a - b), within) << what << ": " << glm::to_string(a) << " vs " << glm::to_string(b);
}

// Every section's entry point lies on the exit point of the one before it.
void ExpectSectionsMeet(GameObject& road) {
    std::vector<GameObject*> sections = LevelFixture::Sections(road);
    // Starts at 1 because the start section has none before it. A road with fewer than two
    // sections passes without a single check, so callers assert the section count themselves.
    for (size_t i = 1; i < sections.size(); ++i)
        ExpectNear(Entry(*sections[i]), Exit(*sections[i - 1]), kMeet,
                   road.name() + " section " + std::to_string(i));
}

TEST(LevelGenerationTest, SectionsMeetAtTheirEntryPointsWhateverTheirOffsetsScaleAndTurn) {
    LevelFixture f;
    // Offsets, turns and uneven scales differ from section to section, so placing a section by its
    // origin, or leaving out its scale or the turn of the one before, would open a visible gap.
    f.Section(
        SectionShape("A").Exit({0.2f, 0.1f, 12}, {0, 15, 0}).Entry({0.4f, 0.3f, -2}).Scale({1.5f, 0.8f, 2}));
    f.Section(SectionShape("B")
                  .Exit({0, 0.5f, 8}, {5, -20, 0})
                  .Entry({-0.6f, 0.5f, -1.5f})
                  .Scale({0.7f, 1.2f, 1.3f}));
    f.Section(SectionShape("C").Exit({1, 0, 5}).Entry({1, -0.2f, 3}).Scale({2, 2, 2}));
    f.Section(SectionShape("End").Exit({0, 0, 8}).Entry({0.5f, 0.25f, -1}).Scale({1.2f, 1, 0.5f}));
    f.LoadLevel({"A", "B", "C"});
    f.Frames(2);  // the manager builds the level, which lays out its track on its first frame

    LevelScript& level = f.level();
    std::vector<GameObject*> sections = LevelFixture::Sections(f.road());
    ASSERT_EQ(sections.size(), 5u) << "start, three sections, end";
    // Start and end are not part of the level's length: five sections on the road belong to a list
    // of three.
    EXPECT_EQ(level._levelLenght, 3);
    EXPECT_EQ(level.levelData.size(), 3u);
    EXPECT_EQ(level._start.get(), sections[0]);
    ExpectNear(sections[0]->transform().position(), {0, 0.14f, 0}, 1e-6f, "start");
    EXPECT_EQ(level.levelEnd.get(), sections[4]->transform().GetChild(0)->gameObject())
        << "the end's exit point";
    ExpectSectionsMeet(f.road());

    // The end object is placed from the exit point the end section was created at, not from the
    // end section's own pulled-back position.
    glm::vec3 announced = Exit(*sections[3]);
    // The end object's x is fixed at -2.5 whatever the track does sideways. Its height and depth
    // follow the exit of the last listed section, with 1.1 added to the height.
    glm::vec3 endObject = f.game().endPrefab->transform().position();
    ExpectNear(endObject, {-2.5f, announced.y + 1.1f, announced.z}, 1e-4f, "end object");
    EXPECT_GT(glm::length(sections[4]->transform().position() - announced), 0.1f)
        << "the end section was pulled back";
    EXPECT_FALSE(f.AnyError()) << f.Errors();
}

TEST(LevelGenerationTest, AnEmptyListPlacesTheEndAtTheStartsExit) {
    LevelFixture f;
    f.LoadLevel({});
    f.RunUntilDone();
    std::vector<GameObject*> sections = LevelFixture::Sections(f.road());
    // With nothing in the list, the end joins straight onto the start, so the road holds just
    // those two sections and the length is 0.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(f.level()._levelLenght, 0);
    ExpectNear(Entry(*sections[1]), Exit(*sections[0]), kMeet, "end on start");
    EXPECT_TRUE(f.level()._levelIsDone);
    EXPECT_FALSE(f.AnyError()) << f.Errors();
}

// One arrangement of tool lists along the track. The first entry of sectionTools belongs to the
// start and the last to the end, so at least two entries are needed for both to be written. An
// entry of nullopt is a section without a tool list, and onChild puts the lists on a child object
// in place of the section root.
struct ToolCase {
    std::string what;
    std::vector<std::optional<std::vector<int>>> sectionTools;  // start, sections..., end
    std::vector<int> orderList;
    std::vector<int> buttons;  // tool index per shown button, in order
    bool onChild = false;
};

TEST(LevelGenerationTest, ToolButtonsListEachToolOnceSortedStablyByRank) {
    // orderList is indexed by tool and holds that tool's rank. In the equal ranks case the tools
    // are met as 3, 1, 2, 0; tool 0 has rank 0 and the others rank 1, giving 0, 3, 1, 2. In the
    // case where ranks decide, tools 0, 4 and 3 have ranks 4, 0 and 1, giving 4, 3, 0.
    const std::vector<ToolCase> cases = {
        {"no section lists a tool", {std::nullopt, std::nullopt, std::nullopt}, {0, 1, 2, 3, 4}, {}},
        {"tools met twice are listed once",
         {std::vector<int>{2}, std::vector<int>{4, 2}, std::vector<int>{1}, std::vector<int>{2}},
         {0, 1, 2, 3, 4},
         {1, 2, 4}},
        {"equal ranks keep the order first met",
         {std::vector<int>{3}, std::vector<int>{1, 2}, std::vector<int>{0}},
         {0, 1, 1, 1, 2},
         {0, 3, 1, 2}},
        {"ranks decide, not tool numbers",
         {std::nullopt, std::vector<int>{0, 4}, std::vector<int>{3}},
         {4, 3, 2, 1, 0},
         {4, 3, 0}},
        {"a tool list on a decor child counts",
         {std::nullopt, std::vector<int>{3}, std::nullopt},
         {0, 1, 2, 3, 4},
         {3},
         true},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        std::vector<std::string> middle;
        for (size_t i = 0; i < c.sectionTools.size(); ++i) {
            // Names follow the position: four entries become Start, S1, S2 and End.
            std::string name = i == 0                           ? "Start"
                               : i + 1 == c.sectionTools.size() ? "End"
                                                                : "S" + std::to_string(i);
            f.Section(SectionShape(name).Tools(c.sectionTools[i], c.onChild));
            // Start and End are written as templates but kept out of the level's list, because the
            // level adds them on its own and listing them would place them twice.
            if (name != "Start" && name != "End") middle.push_back(name);
        }
        f.LoadLevel(middle);
        // Has to fall between loading, which brings the controller, and the run that sorts the
        // buttons by these ranks.
        SwitchToolController::I()->orderList = c.orderList;
        f.RunUntilDone();

        std::vector<int> shown;
        for (ButtonHolder& holder : SwitchToolController::I()->ButtonHolders)
            if (holder.buttonTransform->gameObject()->activeSelf()) shown.push_back(holder.toolindex);
        EXPECT_EQ(shown, c.buttons);
        // With no tool on the track no button is shown, and the player is expected to hold tool 0.
        int starting = ToolIndex::Of(f.level().playerChar->currentToolSwitch->currentTool.toolType);
        EXPECT_EQ(starting, c.buttons.empty() ? 0 : c.buttons.front())
            << "the player starts with the first button's tool";
        EXPECT_FALSE(f.AnyError()) << f.Errors();
    }
}

TEST(LevelGenerationTest, LanesAndRacersForEachPlayerCount) {
    struct Case {
        int players;
        int playerLane;
        std::vector<float> botX;  // each bot's lane, and its road copy's, along x
    };
    // Lanes lie 5 apart and the player's lane stays at x 0, so the others shift around it. Three
    // players with the player in lane 0 put the bots at 5 and 10, and with the player in lane 1 at
    // -5 and 5.
    for (const Case& c : {Case{1, 0, {}}, Case{3, 0, {5, 10}}, Case{3, 1, {-5, 5}}}) {
        const int players = c.players;
        SCOPED_TRACE("playerCount " + std::to_string(players) + ", playerLane " +
                     std::to_string(c.playerLane));
        LevelFixture f;
        f.Section(SectionShape("A").Exit({0, 0, 9}).Entry({0.3f, 0, -1}));
        f.LoadLevel({"A", "A"}, players, c.playerLane);
        f.Frames(2);
        LevelScript& level = f.level();
        EXPECT_FALSE(level._player) << "the track exists before the racers";

        // At this moment no racer exists yet, so any child of the level root other than the road
        // is a lane copy. Once the bots have arrived this test for a lane would count them too.
        std::vector<GameObject*> lanes;
        for (size_t i = 0; i < f.levelRoot().childCount(); ++i)
            if (f.levelRoot().child(i) != &f.road()) lanes.push_back(f.levelRoot().child(i));
        ASSERT_EQ(lanes.size(), static_cast<size_t>(players - 1));
        std::vector<GameObject*> original = LevelFixture::Sections(f.road());
        for (size_t i = 0; i < lanes.size(); ++i) {
            float along = c.botX.at(i);
            std::vector<GameObject*> copy = LevelFixture::Sections(*lanes[i]);
            ASSERT_EQ(copy.size(), original.size());
            // A copy must match the road section by section, moved along x only. Comparing each
            // section, not just the lane's root, also catches a copy that was laid out
            // differently.
            for (size_t k = 0; k < copy.size(); ++k)
                ExpectNear(copy[k]->transform().position(),
                           original[k]->transform().position() + glm::vec3(along, 0, 0), 1e-4f,
                           "lane " + std::to_string(i + 1) + " section " + std::to_string(k));
        }

        double start = f.now();
        f.RunUntilDone();
        // The small allowance covers rounding in the summed frame times. The upper limit adds ten
        // frames at 60 per second, so the wait must end within about 0.317 s.
        EXPECT_GE(f.now() - start, 0.15 - 1e-9) << "0.15 s and eight frames before the racers";
        EXPECT_LE(f.now() - start, 0.15 + 10.0 / 60.0);
        ASSERT_TRUE(level.playerChar);
        EXPECT_EQ(level._player->transform().parent(), &f.road().transform())
            << "the player rides on the road";
        ExpectNear(level._player->transform().position(), {0, 0.75f, 5.5f}, 1e-4f, "player");
        ASSERT_EQ(level.botChars.size(), static_cast<size_t>(players - 1));
        // Bots hang directly under the level root, unlike the player, and share the player's
        // height and depth so that the racers start level with each other.
        for (size_t j = 0; j < level.botChars.size(); ++j) {
            GameObject& bot = *level.botChars[j]->gameObject();
            EXPECT_EQ(bot.transform().parent(), &f.levelRoot().transform());
            ExpectNear(bot.transform().position(), {c.botX.at(j), 0.75f, 5.5f}, 1e-4f, "bot");
        }
        EXPECT_EQ(TacManager::Instance()->Transforms.size(), static_cast<size_t>(players));
        EXPECT_FALSE(GameManager::CanPlay) << "racers wait for the start";
        EXPECT_FALSE(level.playerChar->canPlay());
        EXPECT_FALSE(UIManager::Instance()->UpgradeButton->activeSelf()) << "no upgrades on the first level";
        EXPECT_FALSE(f.AnyError()) << f.Errors();
    }
}

TEST(LevelGenerationTest, ARegenerationReplacesTheTrackAndTheRacerSetUp) {
    LevelFixture f;
    f.Section(SectionShape("A"));
    f.LoadLevel({"A"}, 2);
    int generated = 0;
    f.Frames(2);
    // The callback is set after the first track is laid out but before any racer set-up has
    // finished, so it counts each set-up that runs to its end.
    f.level().onLevelGenerated = [&] { ++generated; };
    f.level().GenerateLevel();  // while the first racer set-up is still waiting
    f.RunUntilDone();
    // Half a second is longer than the 0.15 s wait, so a set-up left over from the first
    // generation would have fired by now and shown up as a second call or as doubled racers.
    f.RunFor(0.5);
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(LevelFixture::Sections(f.road()).size(), 3u);
    EXPECT_EQ(f.level().botChars.size(), 1u);
    EXPECT_EQ(f.scene().FindObjectsOfType<PlayerBehaviour>().size(), 1u);
    EXPECT_EQ(f.levelRoot().childCount(), 3u) << "road, one lane copy, one bot";

    f.level().GenerateLevelButton();  // the level is done: the command does nothing
    f.Frame();
    EXPECT_TRUE(f.level()._levelIsDone);
    EXPECT_EQ(f.scene().FindObjectsOfType<PlayerBehaviour>().size(), 1u);
}

TEST(LevelGenerationTest, AReadyMadeLevelIsNeitherGeneratedNorGivenRacers) {
    LevelFixture f;
    // The level list is empty on purpose. Looking up level 0 in it would log an error, so the
    // closing AnyError check also shows that a ready-made level does not consult the list.
    f.Load({{"_levelNames", {"Level0"}}}, {{"levels", nlohmann::json::array()}});
    f.RunFor(1.0);
    LevelScript& level = f.level();
    EXPECT_EQ(f.road().childCount(), 2u) << "the template's own start and end";
    EXPECT_EQ(f.road().child(0)->name(), "Start");
    EXPECT_EQ(f.levelRoot().childCount(), 3u) << "road, player, bot as authored";
    EXPECT_EQ(level.botChars.size(), 1u);
    EXPECT_EQ(f.scene().FindObjectsOfType<PlayerBehaviour>().size(), 1u);
    // The command must leave the authored track as it is, which the unchanged child count of 2
    // confirms a frame later.
    level.GenerateLevelButton();
    f.Frame();
    EXPECT_EQ(f.road().childCount(), 2u);
    EXPECT_NE(level.currentTheme, nullptr) << "the theme is still chosen";
    EXPECT_FALSE(f.AnyError()) << f.Errors();
}

TEST(LevelGenerationTest, AMissingListBuildsStartAndEndWithAnErrorNamingIt) {
    struct Case {
        std::string what;
        nlohmann::json holder;
        std::string error;
    };
    for (const Case& c :
         {Case{"no LevelMatrixHolder", nullptr, "error: the scene has no LevelMatrixHolder: level 0"},
          Case{"past the list, no intervals",
               {{"levels", nlohmann::json::array()}},
               "error: LevelMatrixHolder.randomLevelIntervals is empty, and level 0 lies past the list of 0 "
               "levels"},
          Case{"an interval outside the list",
               {{"levels", {nlohmann::json::object()}}, {"randomLevelIntervals", {{1, 3}}}},
               "randomLevelIntervals[0] = (1, 3) does not lie within the list of 1 levels"}}) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        f.Load({{"playerCount", 2}}, c.holder);
        // The level number is set between loading and building. In the interval case the list
        // holds one level, so level 1 is the first one past its end and the intervals are
        // consulted; (1, 3) then fails because 0 is the sole valid index. The other cases fail at
        // level 0 already.
        LevelManager::LevelCount = c.what == "an interval outside the list" ? 1 : 0;
        f.RunUntilDone();
        EXPECT_TRUE(f.log().Contains(c.error)) << f.Errors();
        EXPECT_TRUE(f.log().Contains("is built with no track sections"));
        // Without a usable list the road still gets its start and end, which is enough for the
        // level to reach its done state.
        EXPECT_EQ(LevelFixture::Sections(f.road()).size(), 2u);
        EXPECT_TRUE(f.level()._levelIsDone) << "the level is still playable";
    }
}
}  // namespace
