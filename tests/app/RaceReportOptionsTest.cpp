/*
 * Checks the options for race reports and the way a run uses them. Parsing comes first; then a
 * fake reporter is handed to GameRunner::Run, which gives it a stream on the report file and reads
 * the race count it returns to decide when to stop.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/GameRunner.h"
#include "platform/app/Options.h"
#include "platform/core/Log.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

namespace {

TEST(RaceReportOptionsTest, TheReportFileAndARaceCountAreReadAndACountWithoutAFileIsRefused) {
    Options options = Options::Parse({"--race-report", "races.jsonl", "--races", "2"});
    EXPECT_EQ(options.raceReport, std::filesystem::path("races.jsonl"));
    EXPECT_EQ(options.races, 2);
    EXPECT_FALSE(Options::Parse({}).raceReport);
    // The first case has a valid count but no file to write to; the others have a bad or missing
    // value.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--races", "1"},
                                                {"--race-report", "r", "--races", "0"},
                                                {"--race-report", "r", "--races", "two"},
                                                {"--race-report"}}) {
        try {
            Options::Parse(bad);
            ADD_FAILURE() << bad[0] << " was taken";
        } catch (const std::invalid_argument& e) {
            // "--race" is the part that --races and --race-report share, so an error naming either
            // one passes.
            EXPECT_NE(std::string(e.what()).find("--race"), std::string::npos) << e.what();
        }
    }
    EXPECT_NE(Options::Usage().find("--race-report FILE"), std::string::npos);
}

TEST(RaceReportOptionsTest, TheRunEndsOnceTheGameHasWrittenAsManyRacesAsAsked) {
    TempFolder folder;
    std::filesystem::path file = folder / "races.jsonl";
    Options options = Options::Parse({"--headless", "--seconds", "10", "--fps", "20", "--data-dir",
                                      (folder / "data").string(), "--scene", "Scenes/Test", "--race-report",
                                      file.string(), "--races", "2"});
    int frames = 0, ends = 0;
    GameRunner::RaceReporter reporter = [&](const Options&) -> GameRunner::RaceReportStep {
        return [&](Scene&, std::ostream& out, bool runEnds) {
            // The last call, marked by runEnds, is a chance to finish the report and not another
            // frame, so it leaves frames alone.
            if (runEnds) {
                ++ends;
                return 2;
            }
            // A race every five frames.
            if (++frames % 5 == 0) out << "{\"race\": " << frames / 5 << "}\n";
            // The result is the number of races so far: 0 up to frame 4, 1 from frame 5 and 2 at
            // frame 10, where it meets --races 2 and ends the run. The time limit alone would
            // allow 200 frames.
            return frames / 5;
        };
    };
    EXPECT_EQ(GameRunner::Run(options, RegisterGameTypesOnce, {}, {}, {}, reporter), 0);
    EXPECT_EQ(frames, 10) << "the run ended with the second race, not after 10 s";
    EXPECT_EQ(ends, 1);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"race\": 1}\n{\"race\": 2}\n");

    LogCapture log;
    // The options still ask for a report, but no reporter is passed, so the run is refused.
    EXPECT_EQ(GameRunner::Run(options, RegisterGameTypesOnce), 1);
    EXPECT_TRUE(log.Contains("error: --race-report: this program has no races to report"));
}

}  // namespace
