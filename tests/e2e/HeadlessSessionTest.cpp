/*
 * Plays timed input scripts against the headless game and checks what it logs, stores and reports.
 * RunSession writes a script, runs the game on one scene, looks for the expected log lines in
 * order and then reads the stored values through a second program. Two tests give it the same
 * session at the same times, once as button presses and once as direct calls, and both must meet
 * the same expectations. The last test covers input that must be refused.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

namespace {
using Result = CommandResult;

// A log that cannot be opened gives an empty list, on which ExpectInOrder fails at its first
// fragment.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Checks that each fragment appears in a later line than the one before.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& fragments) {
    size_t at = 0;
    for (const std::string& fragment : fragments) {
        while (at < lines.size() && lines[at].find(fragment) == std::string::npos) ++at;
        ASSERT_LT(at, lines.size()) << "missing, or out of order: " << fragment;
        // Steps past the matched line, so one line cannot serve two fragments. The session needs
        // this: "Levels/Level2" built for level count 1 is expected twice, once after the win and
        // once after the retry.
        ++at;
    }
}

// One session: a tap during the opening fade, a start, a win, continue, a start, a fail, retry.
// The scenes are the main scene's session on the ready-made levels, kept with the tests' data.
void RunSession(const std::string& scene, const std::string& script) {
    TempFolder folder;
    folder.Write("input.txt", script);
    std::filesystem::path data = folder / "data";
    std::filesystem::path log = folder / "game.log";
    Result game =
        RunCommand("SIDELANE_EXTRA_RESOURCES=" + ShellQuote(TestResourceRoot()) + " " +
                   std::string(SIDELANE_GAME_BINARY) + " --headless --seconds 40 --seed 7 --scene " + scene +
                   " --data-dir " + ShellQuote(data) + " --log-file " + ShellQuote(log) + " --input " +
                   ShellQuote(folder / "input.txt"));
    ASSERT_EQ(game.exitCode, 0) << game.output;

    std::vector<std::string> lines = ReadLines(log);
    // The tap at 1 s is refused, and the one at 5 s starts level 1. The win raises the level count
    // to 1, which brings the second level; the loss leaves the count alone, so the retry builds
    // that level again.
    ExpectInOrder(
        lines,
        {"level \"Levels/Level1\" built for level count 0", "info: It's not startable", "info: Start : 1",
         "info: Win : 1", "level \"Levels/Level2\" built for level count 1", "info: Start : 2",
         "info: Lose : 2", "level \"Levels/Level2\" built for level count 1", "stopped after"});
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("error: ", 0), std::string::npos) << line;

    // A new process reads the stored values back from the real settings file.
    Result prefs = RunCommand(std::string(SIDELANE_AUTHOR_BINARY) + " prefs --data-dir " + ShellQuote(data));
    ASSERT_EQ(prefs.exitCode, 0) << prefs.output;
    // The line break closes the number, so a value of 10 would not match. One win and one loss
    // leave 1.
    EXPECT_NE(prefs.output.find("Level=1\n"), std::string::npos) << prefs.output;
    EXPECT_NE(prefs.output.find("themeLevelIndex=1\n"), std::string::npos) << prefs.output;
}

TEST(HeadlessSessionTest, TestSceneButtonsDriveAWinAFailAndARetry) {
    RunSession("Scenes/ReadyMadeButtons",
               "# the cover is still opaque at 1 s: refused\n"
               "1 press StartButton\n"
               "5 press StartButton\n"
               "9 press WinButton\n"
               "14 press ClaimButton\n"
               "22 press StartButton\n"
               "27 press FailButton\n"
               "29 press RetryButton\n");
}

TEST(HeadlessSessionTest, MainSceneCallsDriveTheSameSession) {
    // WinToBeforeFunction stands for both the claim at 14 s and the retry at 29 s, so it must work
    // after a win and after a loss.
    RunSession("Scenes/ReadyMade",
               "1 call GameManager.BeforeGameStartButton\n"
               "5 call GameManager.BeforeGameStartButton\n"
               "9 call GameManager.WinGame\n"
               "14 call GameManager.WinToBeforeFunction\n"
               "22 call GameManager.BeforeGameStartButton\n"
               "27 call GameManager.Fail\n"
               "29 call GameManager.WinToBeforeFunction\n");
}

TEST(HeadlessSessionTest, BadCommandLinesAndScriptsAreReportedClearly) {
    TempFolder folder;
    Result unknown = RunCommand(std::string(SIDELANE_GAME_BINARY) + " --headless --bogus");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("unknown option --bogus"), std::string::npos) << unknown.output;

    folder.Write("bad.txt", "1 press StartButton\nsoon press StartButton\n");
    Result bad = RunCommand(std::string(SIDELANE_GAME_BINARY) + " --headless --seconds 1 --data-dir " +
                            ShellQuote(folder / "data") + " --input " + ShellQuote(folder / "bad.txt"));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("bad.txt:2:"), std::string::npos) << bad.output;
}
}  // namespace
