/*
 * Checks how the autoplay options are parsed and what a run does with them. One test goes through
 * Options::Parse alone; the other passes parsed options to GameRunner::Run with a factory that
 * returns a step, and counts calls to both.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/GameRunner.h"
#include "platform/app/Options.h"
#include "platform/core/Log.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

namespace {

TEST(AutoplayOptionsTest, AutoplayAndAKeptToolAreReadAndBadToolsRefused) {
    Options plain = Options::Parse({"--headless"});
    EXPECT_FALSE(plain.autoplay);
    EXPECT_FALSE(plain.autoplayTool);
    EXPECT_TRUE(Options::Parse({"--autoplay"}).autoplay);
    Options shoes = Options::Parse({"--autoplay-tool", "0"});
    EXPECT_TRUE(shoes.autoplay) << "a kept tool needs the player";
    EXPECT_EQ(shoes.autoplayTool, 0);
    EXPECT_EQ(Options::Parse({"--autoplay", "--autoplay-tool", "4"}).autoplayTool, 4);

    // Tools 0 and 4 are accepted above, so -1 and 5 lie just outside the range. "01" is refused
    // although it would read as 1: the text has to be in its plain form.
    for (const char* bad : {"5", "-1", "01", "x", ""}) {
        try {
            Options::Parse({"--autoplay-tool", bad});
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("--autoplay-tool"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Options::Parse({"--autoplay-tool"}), std::invalid_argument);
    std::string usage = Options::Usage();
    // The trailing space matters: without it the --autoplay-tool entry alone would satisfy this
    // check.
    EXPECT_NE(usage.find("--autoplay "), std::string::npos);
    EXPECT_NE(usage.find("--autoplay-tool N"), std::string::npos);
}

TEST(AutoplayOptionsTest, TheRunnerStepsTheGamesPlayerEveryFrameAndRefusesAutoplayWithoutOne) {
    TempFolder folder;
    Options options = Options::Parse({"--headless", "--seconds", "0.5", "--fps", "20", "--autoplay-tool", "2",
                                      "--data-dir", (folder / "data").string(), "--scene", "Scenes/Test"});
    int made = 0, steps = 0;
    std::optional<int> kept;
    GameRunner::Autoplay autoplay = [&](const Options& o) -> GameRunner::AutoplayStep {
        ++made;
        kept = o.autoplayTool;
        return [&](Scene&) { ++steps; };
    };
    LogCapture log;
    EXPECT_EQ(GameRunner::Run(options, RegisterGameTypesOnce, {}, autoplay), 0);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(kept, 2);
    // 0.5 s at 20 frames a second gives 10 frames, while the factory itself ran once.
    EXPECT_EQ(steps, 10) << "once a frame";

    // These options still ask for autoplay, because --autoplay-tool turns it on, but no factory is
    // passed this time.
    EXPECT_EQ(GameRunner::Run(options, RegisterGameTypesOnce), 1);
    EXPECT_TRUE(log.Contains("error: --autoplay: this program has no built-in player"));
}

}  // namespace
