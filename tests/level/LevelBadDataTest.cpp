/*
 * Feeds deliberately bad level data to the level builder and checks that the fault is logged by
 * name while a playable level still comes out. The tests write JSON templates through a
 * LevelFixture, load a level from them, run frames until the level is done, and then read the
 * road's sections, the tool buttons and the log. Four kinds of bad input are covered: slots that
 * name something other than a track section, tools without a rank, tool indices with no tool, and
 * templates that fail to load. One further test holds the shipped sections against the same track
 * section check. A fixture is made afresh for each case, so log counts and scene objects do not
 * carry over from the case before.
 */
#include <gtest/gtest.h>

#include <functional>

#include "level/LevelMatrixHolder.h"
#include "level/TrackSection.h"
#include "platform/resources/Resources.h"
#include "racers/CharacterBehaviour.h"
#include "racers/SwitchToolController.h"
#include "tests/support/LevelFixture.h"

namespace {
// The player and the bots are found through the same component type, so a level with playerCount 2
// counts as 2. A racer that slipped in as part of the track would raise the number.
int Racers(LevelFixture& f) {
    return static_cast<int>(f.scene().FindObjectsOfType<CharacterBehaviour>().size());
}

// A slot naming something other than a track section is left out with one error line naming the
// list's file, the record and slot, and the template; the rest of the level is built and played.
TEST(LevelBadDataTest, ASlotNamingNoTrackSectionIsLeftOutOfTheLevel) {
    struct Case {
        std::string what;
        std::string slot;     // the template the middle slot names
        std::string problem;  // what the error line says of it
    };
    // Each problem text is a fragment searched for in the error line. The Carrier case stops in
    // the middle of the object path, since what it pins down is that the message points below the
    // root to the nested racer.
    const std::vector<Case> cases = {
        {"a bot racer", "Racers/Bot", "\"Racers/Bot\" is a racer, not a track section"},
        {"the player racer", "Racers/Player", "\"Racers/Player\" is a racer, not a track section"},
        {"a level shell", "Levels/TestLevel", "\"Levels/TestLevel\" is a level shell, not a track section"},
        {"a bonus level shell", "Bonus/Shell", "\"Bonus/Shell\" is a level shell, not a track section"},
        {"a section carrying a racer deep inside", "TestSections/Carrier",
         "\"TestSections/Carrier\" is a racer, not a track section (object \"Carrier/Deck/"},
        {"a template without entry point", "TestSections/OneChild",
         "it has 1 child, and a section needs its exit point as child 0 and its entry point as child 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        // The good section fills slots 0 and 2 around the bad one, so a build that stopped at the
        // bad slot would lose the second A and fail the section count.
        f.Section(SectionShape("A"));
        f.Shell("Shell");
        f.data.Write("Bonus/Shell.json",
                     "{\"name\": \"Shell\", \"components\": [{\"type\": \"LevelScript\"}], "
                     "\"children\": [{\"name\": \"Road\"}, {\"name\": \"Other\"}]}");
        f.data.Write("TestSections/Carrier.json",
                     R"({"name": "Carrier", "children": [{"name": "Exit"}, {"name": "Entry"},
                         {"name": "Deck", "children": [{"template": "Racers/Bot"}]}]})");
        f.data.Write("TestSections/OneChild.json", R"({"name": "OneChild", "children": [{"name": "Exit"}]})");
        // With the middle slot dropped, three slots give two sections. The road then holds start,
        // A, A and end, which is 4, while _levelLenght counts the list's own sections and is 2.
        nlohmann::json level = {
            {"prefabObj0", "TestSections/A"}, {"prefabObj1", c.slot}, {"prefabObj2", "TestSections/A"}};
        f.Load({{"playerCount", 2}}, {{"levels", {level}}});
        f.RunUntilDone();
        ASSERT_TRUE(f.level()._levelIsDone) << f.Errors();
        EXPECT_EQ(LevelFixture::Sections(f.road()).size(), 4u) << "start, A, A, end";
        EXPECT_EQ(f.level()._levelLenght, 2);
        EXPECT_EQ(Racers(f), 2) << "the player and one bot, nothing more";

        // The count must be exactly one: zero would mean the slot vanished silently, and two would
        // mean the same slot was reported twice. It is asserted first because the checks below
        // read the text as that single line.
        ASSERT_EQ(f.log().Count("error: "), 1) << f.Errors();
        std::string error = f.Errors();
        EXPECT_NE(error.find("LevelTest.json: LevelMatrixHolder.levels[0].prefabObj1: "), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_NE(error.find("the level is built without that slot"), std::string::npos) << error;

        // Nothing keeps complaining while the level is played.
        f.RunFor(1.0);
        EXPECT_EQ(f.log().Count("error: "), 1) << f.Errors();
    }
}

TEST(LevelBadDataTest, EverySectionTheGameShipsIsATrackSection) {
    LevelFixture f;
    std::vector<std::string> names = Resources::List("Sections");
    ASSERT_FALSE(names.empty());
    // TrackSectionProblem answers with an empty string when the template is a usable section and
    // otherwise with the reason, so the message of a failing name shows what is wrong with it.
    for (const std::string& name : names) EXPECT_EQ(TrackSectionProblem("Sections/" + name), "") << name;
    EXPECT_NE(TrackSectionProblem("Racers/Bot"), "");
    EXPECT_NE(TrackSectionProblem("Levels/Level01"), "");
    EXPECT_NE(TrackSectionProblem("Sections/NoSuchSection").find("no such resource"), std::string::npos);
}
}  // namespace

namespace {
// Collects the tool index of each active button in the order of ButtonHolders, so a comparison
// with an expected list checks both which tools are shown and how they are sorted.
std::vector<int> ShownButtons() {
    std::vector<int> shown;
    for (ButtonHolder& holder : SwitchToolController::I()->ButtonHolders)
        if (holder.buttonTransform->gameObject()->activeSelf()) shown.push_back(holder.toolindex);
    return shown;
}

TEST(LevelBadDataTest, AToolWithoutRankIsNamedAndRankedLast) {
    struct Case {
        std::string what;
        std::vector<int> orderList;
        std::vector<int> buttons;
        std::string error;
    };
    // Section S1 brings tool 4 and S2 tool 1, so the tools are met as 4, 1. With four ranks, tool
    // 1 has rank 1 and tool 4 has none, which puts 4 last and gives 1, 4. With no ranks both tools
    // are equally last and keep the order met, 4, 1.
    const std::vector<Case> cases = {
        {"the oar has no rank",
         {0, 1, 2, 3},
         {1, 4},
         "S1.json: PlatformScript.toolIndicesInPlatform: level \"TestLevel\" calls for tool index 4, which "
         "SwitchToolController.orderList (4 ranks) does not rank; it is ranked last"},
        {"no ranks at all",
         {},
         {4, 1},
         "calls for tool index 1, which SwitchToolController.orderList (0 ranks)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        f.Section(SectionShape("S1").Tools(std::vector<int>{4}));
        f.Section(SectionShape("S2").Tools(std::vector<int>{1}));
        f.LoadLevel({"S1", "S2"});
        // The ranks are replaced after the level is loaded, when the controller exists, and before
        // the run that sorts the buttons. Set any later, the buttons would already stand in the
        // order of the scene's own ranks.
        SwitchToolController::I()->orderList = c.orderList;
        f.RunUntilDone();
        ASSERT_TRUE(f.level()._levelIsDone) << f.Errors();
        EXPECT_EQ(ShownButtons(), c.buttons);
        EXPECT_TRUE(f.log().Contains(c.error)) << f.Errors();
    }
}

TEST(LevelBadDataTest, AToolIndexOutsideTheToolsGetsNoButton) {
    LevelFixture f;
    // Index 9 comes before the valid 2, so the test also shows that a bad index is skipped without
    // ending the reading of the list.
    f.Section(SectionShape("S1").Tools(std::vector<int>{9, 2}));
    f.LoadLevel({"S1"});
    f.RunUntilDone();
    ASSERT_TRUE(f.level()._levelIsDone) << f.Errors();
    EXPECT_EQ(ShownButtons(), std::vector<int>{2});
    EXPECT_TRUE(f.log().Contains(
        "S1.json: PlatformScript.toolIndicesInPlatform: level \"TestLevel\": no tool has index 9"))
        << f.Errors();
}

// A template that does not load when the level is built is named with its file; the level is
// built all the same, so the cover lifts.
TEST(LevelBadDataTest, ATemplateThatDoesNotLoadStillGivesAPlayableLevel) {
    // Two of the lambdas below capture this string by reference, so it has to outlive the case
    // list. The children are a proper exit and entry, which leaves the unknown component as the
    // cause of the failure.
    const std::string unknown = R"({"name": "Bad", "components": [{"type": "NoSuchBehaviour"}],
                                    "children": [{"name": "Exit"}, {"name": "Entry"}]})";
    struct Case {
        std::string what;
        std::function<void(LevelFixture&)> arrange;
        std::vector<std::string> levelNames;
        std::vector<std::string> errors;
        size_t sections;  // placed under the road, start and end included
    };
    // The level lists A and B. A broken A leaves start, B and end, which is 3. In the other cases
    // both sections survive and the count is 4, since a replacement shell still gets the track and
    // a failed start is filled by an empty stretch that counts as a section.
    const std::vector<Case> cases = {
        {"a section with an unknown component",
         [&](LevelFixture& f) { f.data.Write("TestSections/A.json", unknown); },
         {"TestLevel"},
         {"level \"TestLevel\": section 0 (\"TestSections/A\") cannot be made: ",
          "A.json: object \"Bad\": component type \"NoSuchBehaviour\" is not known; the track goes on "
          "without it"},
         3},
        {"a level shell of broken JSON",
         [](LevelFixture& f) { f.data.Write("Levels/Broken.json", "{ broken"); },
         {"TestLevel", "Broken"},
         {"LevelTest.json: LevelManager._levelNames[1]: level \"Broken\" cannot be built: ",
          "Broken.json: broken JSON", "the next level of the list is built instead"},
         4},
        {"every level shell broken",
         [](LevelFixture& f) {
             f.data.Write("Levels/Broken.json", "{ broken");
             f.data.Write("Levels/Empty.json", R"({"name": "Empty"})");
         },
         {"Empty", "Broken"},
         {"level \"Broken\" cannot be built",
          "level template \"Levels/Empty\" has no LevelScript on its root",
          "no level template of LevelManager._levelNames can be built for level count 0; a plain level is "
          "built"},
         4},
        {"a start section that does not load",
         [&](LevelFixture& f) { f.data.Write("TestSections/Start.json", unknown); },
         {"TestLevel"},
         {"ProceduralPool.Start: ", "component type \"NoSuchBehaviour\" is not known",
          "an empty stretch stands in for it"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        f.Section(SectionShape("A"));
        f.Section(SectionShape("B"));
        // Runs after the good sections are written, so a case can overwrite A with its broken
        // file, and before Load, so the level is built from the broken data.
        c.arrange(f);
        nlohmann::json level = {{"prefabObj0", "TestSections/A"}, {"prefabObj1", "TestSections/B"}};
        f.Load({{"_levelNames", c.levelNames}}, {{"levels", {level}}});
        f.RunUntilDone();
        // The current level is tested first, so that f.level() is not reached when no level was
        // built and the assertion can fail with the log instead.
        ASSERT_TRUE(LevelManager::_currentLevel && f.level()._levelIsDone) << f.Errors();
        for (const std::string& error : c.errors)
            EXPECT_TRUE(f.log().Contains(error)) << error << "\n" << f.Errors();
        EXPECT_EQ(LevelFixture::Sections(f.road()).size(), c.sections);
        EXPECT_TRUE(f.level().playerChar) << "the racers are there";
    }
}
}  // namespace
