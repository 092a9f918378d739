/*
 * Checks what the command line refuses and what a run does with the files it names. Number parsing
 * is tested through Options::Parse, which throws; file clashes are found later, by
 * GameRunner::Run, which logs an error and returns 1. The run tests build a data folder holding a
 * settings store and, in one case, a save file, then look at the log and at the files left on
 * disk. What they rely on is that a refused run leaves its input files as they were.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/GameRunner.h"
#include "platform/app/Options.h"
#include "platform/core/Log.h"
#include "platform/settings/Settings.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

namespace {

TEST(CommandLineTest, NumbersOutsideTheirFormOrRangeAreRefusedNamingOptionAndValue) {
    // Several values sit one step past a limit that is accepted further down: 1001 after 1000 for
    // --fps, 604801 after 604800 for --seconds, and 8193 after 8192 for --size.
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold. The others are
    // forms a lenient number parser might take: signs, spaces, hex, exponents, trailing text, inf
    // and nan.
    const std::pair<const char*, const char*> bad[] = {{"--fps", "0"},
                                                       {"--fps", "1001"},
                                                       {"--fps", "0x10"},
                                                       {"--fps", " 60"},
                                                       {"--fps", "60 "},
                                                       {"--fps", "60fps"},
                                                       {"--fps", "inf"},
                                                       {"--fps", "nan"},
                                                       {"--fps", "1e2"},
                                                       {"--fps", "-5"},
                                                       {"--fps", "+5"},
                                                       {"--fps", ""},
                                                       {"--fps", "."},
                                                       {"--fps", "5."},
                                                       {"--seconds", "604801"},
                                                       {"--seconds", "infinity"},
                                                       {"--seconds", "-0"},
                                                       {"--at", "1e9"},
                                                       {"--seed", "18446744073709551616"},
                                                       {"--seed", "-1"},
                                                       {"--seed", " 1"},
                                                       {"--seed", "0x1"},
                                                       {"--seed", "1.0"},
                                                       {"--size", "100x"},
                                                       {"--size", " 100x100"},
                                                       {"--size", "100x100px"},
                                                       {"--size", "8193x100"},
                                                       {"--size", "+100x100"},
                                                       {"--scene", "99999999999"},
                                                       {"--autoplay-tool", " 1"}};
    for (const auto& [option, value] : bad) {
        try {
            std::vector<std::string> args = {option, value};
            // --at goes together with a --screenshot here, so that the complaint is about its
            // value and not about an option missing beside it.
            if (std::string(option) == "--at") args = {"--screenshot", "a.png", option, value};
            Options::Parse(args);
            ADD_FAILURE() << option << " accepted \"" << value << "\"";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            // rfind with position 0 matches only at the start, so the message has to begin with
            // the option and the quoted value, as in --fps: "0".
            EXPECT_EQ(message.rfind(std::string(option) + ": \"" + value + "\"", 0), 0u) << message;
        }
    }

    // The largest accepted values, plus the smallest width used here, 16. The capital X shows that
    // the separator of --size may be in either case.
    Options good = Options::Parse({"--fps", "1000", "--seconds", "604800", "--seed", "18446744073709551615",
                                   "--size", "16X8192", "--scene", "2147483647"});
    EXPECT_EQ(good.fps, 1000.0);
    EXPECT_EQ(good.seconds, 604800.0);
    EXPECT_EQ(good.seed, 18446744073709551615ull);
    EXPECT_EQ(good.width, 16);
    EXPECT_EQ(good.height, 8192);
    // The comparison is exact, so the parsed text must give the same double as the compiler's
    // literal 29.97.
    EXPECT_EQ(Options::Parse({"--fps", "29.97", "--seconds", "0.25"}).fps, 29.97);
    EXPECT_EQ(Options::Parse({"--seconds", "0"}).seconds, 0.0);
}

// An output named after an input, however it is reached, stops the run before anything is
// opened: the store keeps the player's progress.
TEST(CommandLineTest, OutputsNamingTheStoreTheSaveFileOrTheInputScriptAreRefused) {
    TempFolder folder;
    const std::filesystem::path data = folder / "data";
    std::filesystem::create_directories(data);
    // The value 7 is a marker: it is read back after the refused runs to show that the store was
    // not overwritten.
    Settings::Open(data / "settings.db")->SetInt("Level", 7);
    std::ofstream(data / "Dataa.vesk") << "save";
    std::ofstream(folder / "input.txt") << "0.5 key space\n";
    std::filesystem::create_symlink(data / "settings.db", folder / "store-link");
    // A hard link is a second name for the same file, with no target path to resolve. Comparing
    // resolved paths would catch the symbolic link above but not this one, so the check has to
    // compare the files themselves.
    ASSERT_EQ(::link((data / "Dataa.vesk").c_str(), (folder / "save-link").c_str()), 0);
    const std::string store = (data / "settings.db").string();

    // Each pair is an output option and a path that leads to an input: directly, through "..",
    // through a symbolic link or through a hard link. The store's "-wal" companion counts as well,
    // since overwriting it could lose changes not yet in the main file.
    const std::vector<std::vector<std::string>> cases = {
        {"--log-file", store},
        {"--log-file", (data / ".." / "data" / "settings.db").string()},
        {"--log-file", (folder / "store-link").string()},
        {"--trace", store + "-wal"},
        {"--trace", (data / "Dataa.vesk").string()},
        {"--log-file", (folder / "save-link").string()},
        {"--log-file", (folder / "input.txt").string()},
        {"--audio-out", store},
    };
    LogCapture log;
    for (const auto& extra : cases) {
        std::vector<std::string> args = {"--headless",
                                         "--seconds",
                                         "0.1",
                                         "--data-dir",
                                         data.string(),
                                         "--input",
                                         (folder / "input.txt").string(),
                                         "--scene",
                                         "Scenes/Test"};
        args.insert(args.end(), extra.begin(), extra.end());
        // Without this, a message logged for an earlier case could satisfy the checks of a later
        // one.
        log.Clear();
        EXPECT_EQ(GameRunner::Run(Options::Parse(args), RegisterGameTypesOnce), 1) << extra[1];
        // The error quotes the path as it was typed, not the file it resolves to, so a user can
        // find it in their own command.
        EXPECT_TRUE(log.Contains("error: " + extra[0] + ": \"" + extra[1] + "\" is the ")) << extra[1];
        EXPECT_TRUE(log.Contains("choose another file")) << extra[1];
    }
    // Read after all the cases have run, so a single run that truncated or wrote to one of its
    // inputs shows up here.
    EXPECT_EQ(Settings::Open(data / "settings.db")->GetInt("Level"), 7);
    std::ifstream save(data / "Dataa.vesk");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(save), {}), "save");
    std::ifstream input(folder / "input.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(input), {}), "0.5 key space\n");
}

// The store opens before the log file; what it reports still reaches the log file.
TEST(CommandLineTest, WhatTheStoreReportsAtStartReachesTheLogFile) {
    TempFolder folder;
    const std::filesystem::path data = folder / "data";
    std::filesystem::create_directories(data);
    // Plain text in place of the store makes opening it fail, which gives the store something to
    // report before the log file is open.
    std::ofstream(data / "settings.db") << "not a database at all, though long enough to look like one......";
    const std::filesystem::path logFile = folder / "run.log";
    // A damaged store does not stop the run: it is moved aside, and the run still ends with 0.
    EXPECT_EQ(GameRunner::Run(Options::Parse({"--headless", "--seconds", "0.1", "--data-dir", data.string(),
                                              "--log-file", logFile.string(), "--scene", "Scenes/Test"}),
                              RegisterGameTypesOnce),
              0);
    std::ifstream in(logFile);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Both the error and the new name of the damaged file must be in the log file, so messages
    // from before it was opened have to be held and passed on.
    EXPECT_NE(text.find("error: " + (data / "settings.db").string() + ": not a usable settings file"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("renamed aside to \"" + (data / "settings.db.damaged").string() + "\""),
              std::string::npos)
        << text;
}

}  // namespace
