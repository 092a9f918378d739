/*
 * Plays a race to a chosen outcome and checks when the report lets go of the result and what JSON
 * it writes. Each step runs one game frame and then lets the report look at it, so the report's
 * times grow with the frames stepped. The text collects in a string stream, and its first line is
 * parsed at the end of a test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "session/RaceReport.h"
#include "tests/support/GameScene.h"

// The race report on the game's main scene: the racers are frozen where they stand once the race
// is on, so the test decides who finishes, fails or stands still.
namespace {

class RaceReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.StartRace();
        Step();
        ASSERT_GE(s.level().botChars.size(), 2u) << "the first level races two bots";
        s.level().playerChar->ChangeCanPlay(false);
        for (const Ref<CharacterBehaviour>& bot : s.level().botChars) bot->ChangeCanPlay(false);
    }
    // Tests advance through this and not through the scene's own Frame, or the report would miss
    // frames and its stall times would come out short.
    void Step() {
        s.Frame();
        report.Update(out);
    }
    void StepFor(double seconds) {
        for (double t = 0.0; t < seconds; t += s.frameTime()) Step();
    }
    // Parsing throws if nothing has been written yet, so call it only after the report has put out
    // its line.
    nlohmann::json Line() {
        std::istringstream lines(out.str());
        std::string first;
        std::getline(lines, first);
        return nlohmann::json::parse(first);
    }

    GameScene s;
    RaceReport report;
    std::ostringstream out;
};

TEST_F(RaceReportTest, AfterTheWinTheBotsAreFollowedUntilEachHasFinishedOrStoodStillForEightSeconds) {
    StepFor(3.0);
    EXPECT_FALSE(report.HoldsResult()) << "no result yet";
    s.level().playerChar->FinishRace(1);
    Step();
    EXPECT_TRUE(report.HoldsResult()) << "the bots are still out there";
    StepFor(2.0);
    s.level().botChars[0]->FinishRace(2);
    StepFor(2.0);
    // About 7 s in, one bot has finished and the other has stood still for less than eight
    // seconds, so the result is still held and nothing is written.
    EXPECT_TRUE(report.HoldsResult());
    EXPECT_EQ(out.str(), "");
    StepFor(1.5);  // eight seconds since the second bot last moved
    EXPECT_FALSE(report.HoldsResult());
    EXPECT_EQ(report.racesWritten(), 1);
    StepFor(1.0);
    // The line was already written when the hold ended, so Finish must not add a second one for
    // the same race.
    EXPECT_EQ(report.Finish(out), 1) << "one line per race";

    nlohmann::json line = Line();
    EXPECT_EQ(line["levelCount"], 0);
    EXPECT_EQ(line["bonus"], false);
    EXPECT_FALSE(line["sections"].empty());
    EXPECT_EQ(line["tools"][0], 0) << "every track offers the shoes";
    EXPECT_EQ(line["result"], "won");
    EXPECT_EQ(line["place"], 1);
    EXPECT_NEAR(line["raceTime"].get<double>(), 3.0, 0.1);
    EXPECT_NEAR(line["longestStall"].get<double>(), 3.0, 0.1) << "it stood still until it finished";
    EXPECT_EQ(line["over"], true);
    ASSERT_EQ(line["bots"].size(), s.level().botChars.size());
    EXPECT_EQ(line["bots"][0]["place"], 2);
    EXPECT_NEAR(line["bots"][0]["time"].get<double>(), 5.0, 0.1);
    EXPECT_EQ(line["bots"][0]["stuck"], false);
    EXPECT_TRUE(line["bots"][1]["place"].is_null());
    EXPECT_EQ(line["bots"][1]["stuck"], true);
    EXPECT_NEAR(line["bots"][1]["z"].get<double>(), s.level().botChars[1]->transform().position().z, 0.01);
}

TEST_F(RaceReportTest, AFailIsAResultAndARaceTheRunLeavesEarlyIsWrittenAsItStands) {
    StepFor(1.0);
    s.game().Fail();
    StepFor(1.0);
    EXPECT_TRUE(report.HoldsResult());
    // The bots are still being followed here, so it is Finish that writes the line, with "over"
    // false.
    EXPECT_EQ(report.Finish(out), 1);
    nlohmann::json line = Line();
    EXPECT_EQ(line["result"], "failed");
    EXPECT_TRUE(line["place"].is_null());
    EXPECT_NEAR(line["raceTime"].get<double>(), 1.0, 0.2) << "when the fail panel came up";
    EXPECT_EQ(line["over"], false);
    EXPECT_EQ(line["bots"][0]["stuck"], false) << "two seconds of standing still is no stall";
}

}  // namespace
