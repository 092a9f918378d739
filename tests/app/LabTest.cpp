/*
 * Checks the lab command from its arguments to its printed results. Option tests parse argument
 * lists; command tests run the whole lab against small shell scripts in place of the game; report
 * tests feed hand-made runs through LabReport. There, runs are first grouped into rows by level,
 * the rows are summed up, and rows and summary together become the JSON, while the list of
 * problems is made from the runs themselves. The runs in Fixture are picked by index in several
 * places, so their order is part of the tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/LabOptions.h"
#include "app/common/LabReport.h"
#include "platform/resources/Resources.h"
#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

// sidelane-author lab: its command line, and the rows and summary it makes of the games' reports.
namespace {
using namespace author;

// Puts the command name in front, as ParseCommandLine expects. The list length and core count are
// passed in, so the defaults tested do not depend on the machine or on the real level list.
LabOptions Parse(std::vector<std::string> args, int listLength = 40, int cores = 6) {
    args.insert(args.begin(), "lab");
    return LabOptions::Parse(ParseCommandLine(args), listLength, cores);
}

TEST(LabOptionsTest, LevelsSeedsJobsAndFilesAreReadWithTheWholeListAndTheCoresByDefault) {
    LabOptions plain = Parse({});
    EXPECT_EQ(plain.firstLevel, 0);
    // Levels count from 0, so a list of 40 ends at 39; the 6 jobs below come from the core count.
    EXPECT_EQ(plain.lastLevel, 39);
    EXPECT_EQ(plain.seeds, 1);
    EXPECT_EQ(plain.jobs, 6);
    EXPECT_FALSE(plain.json);
    EXPECT_EQ(plain.game.filename(), "sidelane") << "the game beside the running program";

    LabOptions set = Parse({"--levels", "3-5", "--seeds", "2", "--jobs", "3", "--json", "out.json", "--game",
                            "/opt/game", "--timeout", "90"});
    EXPECT_EQ(set.firstLevel, 3);
    EXPECT_EQ(set.lastLevel, 5);
    EXPECT_EQ(set.seeds, 2);
    EXPECT_EQ(set.jobs, 3);
    EXPECT_EQ(set.json, std::filesystem::path("out.json"));
    EXPECT_EQ(set.game, std::filesystem::path("/opt/game"));
    EXPECT_EQ(set.timeout, 90.0);
    LabOptions one = Parse({"--levels", "39"});
    EXPECT_EQ(one.firstLevel, 39);
    EXPECT_EQ(one.lastLevel, 39);
}

TEST(LabOptionsTest, BadValuesAreRefusedNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    // Each entry pairs arguments with text the error must contain. "0-40" fails by one, since 39
    // is the last level of 40, and "-2" is not taken as a range with its start left out.
    const std::vector<Case> cases = {
        {{"--levels", "5-3"}, "--levels \"5-3\" ends before it begins"},
        {{"--levels", "0-40"}, "the list has 40"},
        {{"--levels", "a-b"}, "--levels \"a-b\""},
        {{"--levels", "-2"}, "--levels \"-2\""},
        {{"--levels", "1-2-3"}, "--levels \"1-2-3\""},
        {{"--levels", ""}, "--levels \"\""},
        {{"--seeds", "0"}, "--seeds \"0\""},
        {{"--jobs", "x"}, "--jobs \"x\""},
        {{"--jobs", "+4"}, "--jobs \"+4\""},
        {{"--timeout", "0"}, "--timeout \"0\""},
        {{"--json", ""}, "--json needs a file name"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.args);
            ADD_FAILURE() << c.args[1] << " was taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Parse({}, 0), std::invalid_argument) << "an empty list has nothing to play";
    // A missing value is caught one step earlier, by ParseCommandLine, before LabOptions sees the
    // arguments.
    EXPECT_THROW(ParseCommandLine({"lab", "--jobs"}), std::invalid_argument);
}

// A scene whose level list has three levels, for the command's own checks.
class LabCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cached resources could otherwise come from another test's folder; TearDown clears the
        // cache again so that this scene does not outlive its folder there.
        Resources::ClearCache();
        folder.Write("Scenes/Main.json", R"({"objects":[{"name":"Track","components":[
            {"type":"LevelMatrixHolder","fields":{"levels":[{},{},{}]}}]}]})");
    }
    void TearDown() override { Resources::ClearCache(); }
    // The test's own arguments follow the command name and the resource folder, so the level count
    // comes from the three-level scene written in SetUp.
    AuthorOutcome Lab(std::vector<std::string> args) {
        args.insert(args.begin(), {"lab", "--resources", folder.path().string()});
        return Author(args);
    }
    // A stand-in for the game: a shell script given its body.
    std::string FakeGame(const std::string& body) {
        std::filesystem::path file = folder / "game.sh";
        // The stream is a temporary, closed at the end of this statement. That matters because
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file.string();
    }

    // Members are built before SetUp runs, so this takes the resource roots in force before a test
    // passes its own --resources. Declared first, it is also destroyed last, after the folder.
    ResourceRoot restore{Resources::Root(), Resources::ExtraRoots()};
    TempFolder folder;
};

TEST_F(LabCommandTest, BadOptionsExitWithTwoAndAMissingGameWithOne) {
    // Three levels are numbered 0 to 2, so 2-3 reaches one too far. /bin/true stands where the
    // game is expected, to keep the missing-game error out of this case.
    AuthorOutcome range = Lab({"--levels", "2-3", "--game", "/bin/true"});
    EXPECT_EQ(range.code, 2);
    EXPECT_NE(range.err.find("the list has 3"), std::string::npos) << range.err;
    EXPECT_EQ(Lab({"--frames", "3"}).code, 2);
    EXPECT_EQ(Lab({"extra"}).code, 2);

    AuthorOutcome missing = Lab({"--game", (folder / "no-such-game").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no game binary at " + (folder / "no-such-game").string()), std::string::npos)
        << missing.err;
}

TEST_F(LabCommandTest, ARunThatCrashesOrReportsNothingIsARowThatSaysSoAndTheLabGoesOn) {
    // Level 0 crashes; level 1 reports nothing.
    std::string game = FakeGame(
        "for a; do case \"$prev\" in --data-dir) data=$a;; esac; prev=$a; done\n"
        "case \"$data\" in *level0-*) kill -SEGV $$;; esac\n"
        "exit 0");
    std::string json = (folder / "lab.json").string();
    AuthorOutcome lab = Lab({"--levels", "0-1", "--jobs", "2", "--game", game, "--json", json});
    EXPECT_EQ(lab.code, 1);
    EXPECT_NE(lab.out.find("crashed: killed by signal 11"), std::string::npos) << lab.out;
    EXPECT_NE(lab.out.find("no race reported"), std::string::npos) << lab.out;
    EXPECT_NE(lab.err.find("runs, "), std::string::npos) << "a progress line: " << lab.err;
    // Without a report every tool is tried, and each run that went wrong keeps its folder.
    nlohmann::json rows = nlohmann::json::parse(std::ifstream(json))["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["player"]["result"], "crashed");
    EXPECT_EQ(rows[1]["player"]["result"], "error");
    EXPECT_EQ(rows[1]["singleTool"]["oar"]["result"], "error");
    // The kept folders lie in one folder of the lab's own, removed here.
    size_t kept = lab.out.find("(its data: ");
    ASSERT_NE(kept, std::string::npos) << lab.out;
    // The opening text is 11 characters long, so the path starts at kept + 11 and runs up to the
    // next closing bracket.
    std::filesystem::path runFolder = lab.out.substr(kept + 11, lab.out.find(')', kept) - kept - 11);
    EXPECT_TRUE(std::filesystem::exists(runFolder / "output.txt")) << runFolder;
    // Failed runs keep their folders outside the test's TempFolder, so the parent they share has
    // to be removed by hand.
    std::filesystem::remove_all(runFolder.parent_path());
}

// Reports as the game writes them.
nlohmann::json Report(const std::string& text) {
    return nlohmann::json::parse(text);
}

// No tool means the built-in player choosing freely; a number means a run that keeps that one
// tool. An empty report text leaves the report unset, as after a crash.
LabRun Run(int level, std::optional<int> tool, const std::string& report) {
    LabRun run;
    run.level = level;
    run.tool = tool;
    if (!report.empty()) run.report = Report(report);
    return run;
}

// Builds a report's JSON text. rest holds the remaining fields, without a leading comma or a
// closing brace. Every fifth level is a bonus: level 4 gives (4 + 1) % 5 == 0, while levels 3 and
// 5 give 4 and 1.
std::string Reported(int levelCount, const std::string& tools, const std::string& result,
                     const std::string& rest) {
    return R"({"levelCount":)" + std::to_string(levelCount) + R"(,"bonus":)" +
           ((levelCount + 1) % 5 == 0 ? "true" : "false") +
           R"(,"sections":["Sections/Ground01","Sections/Logs01"],)" + R"("tools":)" + tools +
           R"(,"result":")" + result + "\"," + rest + "}";
}

// Level 3: won with a stuck bot; its single tools lose or fail, but the axe wins.
// Level 4: a bonus level of shoes only. Level 5: the built-in player fails; a run crashed.
std::vector<LabRun> Fixture() {
    // The second string needs the delimiter j, because the name "Bot (2)" contains a bracket
    // followed by a quote, which would end a plain raw string.
    const std::string bots = R"("bots":[{"racer":"Bot","place":2,"time":25.5,"z":300,"stuck":false},)"
                             R"j({"racer":"Bot (2)","place":null,"time":null,"z":182.44,"stuck":true}])j";
    std::vector<LabRun> runs = {
        Run(3, std::nullopt,
            Reported(3, "[0,1]", "won",
                     R"("place":1,"raceTime":24.31,"z":300,"longestStall":1.44,"coins":16,)" + bots)),
        Run(3, 0,
            Reported(3, "[0,1]", "stuck",
                     R"("place":null,"raceTime":null,"z":80,"longestStall":9,"coins":2)")),
        Run(3, 1,
            Reported(3, "[0,1]", "won", R"("place":3,"raceTime":40,"z":300,"longestStall":0,"coins":5)")),
        Run(4, std::nullopt,
            Reported(4, "[0]", "won",
                     R"("place":1,"raceTime":9.5,"z":90,"longestStall":0,"coins":40,"bots":[])")),
        Run(4, 0,
            Reported(4, "[0]", "won", R"("place":1,"raceTime":9.5,"z":90,"longestStall":0,"coins":40)")),
        Run(5, std::nullopt,
            Reported(5, "[0,2,4]", "failed",
                     R"("place":null,"raceTime":12,"z":120,"longestStall":0.5,"coins":3,)"
                     R"("bots":[{"racer":"Bot","place":1,"time":30,"z":400,"stuck":false}])")),
        Run(5, 0,
            Reported(5, "[0,2,4]", "lost", R"("place":4,"raceTime":50,"z":400,"longestStall":0,"coins":0)")),
        Run(5, 2,
            Reported(5, "[0,2,4]", "failed",
                     R"("place":null,"raceTime":8,"z":60,"longestStall":0,"coins":0)")),
        Run(5, 4, ""),
    };
    // The last run is level 5 with tool 4, and runs[4] is level 4 with tool 0. A run inserted
    // earlier in the list shifts these indices, and those used for the clean runs in the summary
    // test.
    runs.back().problem = "crashed: killed by signal 11 (Segmentation fault)";
    runs[4].logErrors = 2;
    runs[4].firstError = "a coin without its manager";
    return runs;
}

TEST(LabReportTest, RowsShowEachPlayersRaceBotsAndSingleTools) {
    std::vector<LabRow> rows = LabReport::Rows(Fixture());
    // Nine runs become three rows: a level's free run fills player and bots, and its kept-tool
    // runs fill single, indexed by tool number.
    ASSERT_EQ(rows.size(), 3u);
    const LabRow& won = rows[0];
    EXPECT_EQ(won.level, 3);
    EXPECT_EQ(won.tools, (std::vector<int>{0, 1}));
    EXPECT_EQ(LabReport::PlayerCell(won.player), "1st 24.31 s");
    // Cells round for display: a finishing time gets two decimals and a stuck bot's position one,
    // so 182.44 becomes 182.4.
    EXPECT_EQ(LabReport::BotsCell(won.bots), "25.50, stuck at 182.4");
    EXPECT_EQ(LabReport::SingleCell(won.single[0]), "stuck");
    EXPECT_EQ(LabReport::SingleCell(won.single[1]), "3rd");
    EXPECT_EQ(LabReport::SingleCell(won.single[2]), "-") << "not offered, not run";
    EXPECT_TRUE(rows[1].bonus);
    EXPECT_EQ(LabReport::PlayerCell(rows[2].player), "failed 12.00 s");
    EXPECT_EQ(LabReport::SingleCell(rows[2].single[0]), "4th");
    EXPECT_EQ(LabReport::SingleCell(rows[2].single[2]), "fail");
    EXPECT_EQ(LabReport::SingleCell(rows[2].single[4]), "crashed");

    std::ostringstream table;
    LabReport::PrintTable(table, rows);
    std::string text = table.str();
    EXPECT_EQ(text.rfind("level  tools  player", 0), 0u) << text;
    EXPECT_NE(text.find("Ground01 Logs01"), std::string::npos) << text;
    EXPECT_NE(text.find("4 B"), std::string::npos) << "the bonus level is marked: " << text;
}

TEST(LabReportTest, TheSummaryCountsWinsStuckBotsRaceLengthsAndBeatenSingleTools) {
    std::vector<LabRun> runs = Fixture();
    LabSummary summary = LabReport::Summarize(LabReport::Rows(runs));
    EXPECT_EQ(summary.levels, 3);
    EXPECT_EQ(summary.levelsWon, 2);
    EXPECT_EQ(summary.botsStuck, 1);
    EXPECT_EQ(summary.stuckLevels, std::vector<int>{3});
    // Only level 3 counts: level 4 is a bonus and level 5 was not won. Its 24.31 s lies within 15
    // to 45 s.
    EXPECT_EQ(summary.normalRaces, 1) << "the bonus level and the fail are not timed races";
    EXPECT_EQ(summary.racesInRange, 1);
    // Level 3: shoes stuck, axe won; level 5: shoes 4th, hammer failed (the oar's run crashed);
    // the bonus level calls for no other tool.
    EXPECT_EQ(summary.pairs, 4);
    // The axe came 3rd on level 3 but its result is "won", so it is not beaten. The other three
    // are, which gives the 75 % in the summary line.
    EXPECT_EQ(summary.pairsBeaten, 3);
    // Only the crashed run is a problem; the run that logged errors is counted separately, once,
    // although it logged two lines.
    EXPECT_EQ(summary.problems, 1);
    EXPECT_FALSE(summary.Passed());
    EXPECT_EQ(
        LabReport::SummaryLine(summary),
        "lab: the built-in player won 2 of 3 levels; bots stuck: 1 (level 3); races of 15-45 s: 1 of 1 on "
        "normal levels; a single-tool player lost its place or failed on 75 % (3 of 4) of the levels "
        "calling for other tools; 1 run(s) went wrong; 1 run(s) logged errors");

    std::ostringstream problems;
    LabReport::PrintProblems(problems, runs);
    EXPECT_EQ(problems.str(),
              "lab: level 4, seed 1, keeping the shoes: 2 error line(s) in the game's log, the first: a coin "
              "without its manager\n"
              "lab: level 5, seed 1, keeping the oar: crashed: killed by signal 11 (Segmentation fault)\n");

    nlohmann::ordered_json json = LabReport::Json(LabReport::Rows(runs), summary, 12.34);
    EXPECT_EQ(json["rows"].size(), 3u);
    EXPECT_EQ(json["rows"][0]["bots"][1]["stuck"], true);
    EXPECT_EQ(json["rows"][0]["singleTool"]["axe"]["place"], 3);
    // The oar was not offered on level 3, so its entry is null, unlike a run that failed, which
    // has a result.
    EXPECT_TRUE(json["rows"][0]["singleTool"]["oar"].is_null());
    EXPECT_EQ(json["summary"]["passed"], false);
    // Wall time is rounded to one decimal, so 12.34 becomes 12.3.
    EXPECT_EQ(json["summary"]["wallSeconds"], 12.3);

    EXPECT_EQ(json["rows"][1]["singleTool"]["shoes"]["logErrors"], 2);
    EXPECT_EQ(json["summary"]["runsWithErrors"], 1);

    // All won, nothing stuck, no run gone wrong: the lab passes (error lines are shown, not counted).
    std::vector<LabRun> clean = {runs[3], runs[4]};
    EXPECT_TRUE(LabReport::Summarize(LabReport::Rows(clean)).Passed());
}

}  // namespace
