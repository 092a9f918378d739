/*
 * Runs the game binary without a window under its autoplay options and judges each run from
 * outside, by exit code, log, trace and stored values. A GameRun does the whole run in its
 * constructor, so the exit code and the log lines can be checked as soon as it exists; the trace
 * and the stored values are read afterwards from the same folder. The tests cover a short first
 * start, a long run that must win, and a run held to one tool that must not come first. Fixed
 * seeds are passed to the runs that play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

// The game played by its built-in player, headless, as a player would see it through the log and
// the stored values.

namespace {

// A file that cannot be opened gives an empty list and no failure.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Only a line that begins with the prefix counts; the same word further along in a line is let
// through.
void ExpectNoErrorLine(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("error: ", 0), std::string::npos) << line;
}

// The stored values, read back by the author tool in a new process.
std::map<std::string, std::string> StoredValues(const std::filesystem::path& data) {
    CommandResult prefs =
        RunCommand(std::string(SIDELANE_AUTHOR_BINARY) + " prefs --data-dir " + ShellQuote(data));
    EXPECT_EQ(prefs.exitCode, 0) << prefs.output;
    std::map<std::string, std::string> values;
    std::istringstream in(prefs.output);
    for (std::string text; std::getline(in, text);) {
        // Splits at the first equals sign, so a value may hold more of them: "a=b=c" gives key "a"
        // and value "b=c". Lines with no sign, or with nothing before it, are passed over.
        size_t equals = text.find('=');
        if (equals != std::string::npos && equals > 0)
            values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return values;
}

// A key that was not stored reads as 0. Text that does not start with a number makes stoi throw,
// which fails the test.
int StoredInt(const std::map<std::string, std::string>& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? 0 : std::stoi(it->second);
}

std::vector<std::string> ResultLines(const std::vector<std::string>& lines) {
    std::vector<std::string> results;
    // "autoplay: level N <outcome>", N a number.
    auto isResult = [](const std::string& line) {
        size_t at = line.find("autoplay: level ");
        if (at == std::string::npos) return false;
        // 16 is the length of "autoplay: level ", so the two must change together. In "info:
        // autoplay: level 12 won, place 1" the digits end after 12, and the rest starts with
        // "won".
        size_t digits = at + 16, end = digits;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
        // At least one digit and then a space are required. "autoplay: level 1 started" gets past
        // this but is turned away below, as "started" is no outcome.
        if (end == digits || end >= line.size() || line[end] != ' ') return false;
        std::string rest = line.substr(end + 1);
        for (const char* outcome : {"won", "failed", "lost", "stuck"})
            if (rest.rfind(outcome, 0) == 0) return true;
        return false;
    };
    for (const std::string& line : lines)
        if (isResult(line)) results.push_back(line);
    return results;
}

// The levels built from sections, their obstacles and the finish line are what a race that can be
// won or lost needs: until the end section exists with its finish line (a LevelEndPart), the full
// runs wait for them.
bool HaveRealLevels() {
    std::ifstream end(std::filesystem::path(SIDELANE_SOURCE_DIR) / "Resources" / "Sections" / "End.json");
    std::stringstream text;
    text << end.rdbuf();
    // The stream is false if the file could not be opened. The search includes the quotes, so a
    // longer name that merely contains the word does not match.
    return end && text.str().find("\"LevelEndPart\"") != std::string::npos;
}

struct GameRun {
    TempFolder folder;
    CommandResult game;
    std::vector<std::string> log;
    std::filesystem::path data() const { return folder / "data"; }
    std::filesystem::path trace() const { return folder / "trace.jsonl"; }

    // The options go into the command unquoted, so that one string can carry several of them; the
    // paths are quoted for the shell. The error stream is joined to the output, so a failed run
    // shows both in the test's message.
    explicit GameRun(const std::string& options) {
        game = RunCommand(std::string(SIDELANE_GAME_BINARY) + " --headless " + options + " --data-dir " +
                          ShellQuote(data()) + " --log-file " + ShellQuote(folder / "game.log") +
                          " --trace " + ShellQuote(trace()) + " 2>&1");
        log = ReadLines(folder / "game.log");
    }
};

TEST(AutoplaySessionTest, TheBuiltInPlayerTapsStartOnAFreshInstallWithoutErrors) {
    GameRun run("--autoplay --seconds 30 --seed 3");
    ASSERT_EQ(run.game.exitCode, 0) << run.game.output;
    auto has = [&](const std::string& fragment) {
        for (const std::string& line : run.log)
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("info: autoplay: on"));
    EXPECT_TRUE(has("info: autoplay: level 1 started"));
    EXPECT_TRUE(has("info: Start : 1"));
    EXPECT_FALSE(has("It's not startable")) << "it waits for the session to be ready";
    ExpectNoErrorLine(run.log);

    // A tool index outside the range is refused with exit code 2, and the message must name the
    // option, the value and the range.
    CommandResult bad = RunCommand(std::string(SIDELANE_GAME_BINARY) + " --headless --autoplay-tool 7 2>&1");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--autoplay-tool: \"7\" is not a tool index from 0 to 4"), std::string::npos)
        << bad.output;
}

TEST(AutoplaySessionTest, TenMinutesOfAutoplayWinFiveLevelsInARowWithoutErrors) {
    ASSERT_TRUE(HaveRealLevels())
        << "Resources/Sections/End.json is missing or has no LevelEndPart: no level can be finished";
    GameRun run("--autoplay --seconds 600 --seed 1");
    ASSERT_EQ(run.game.exitCode, 0) << run.game.output;
    std::vector<std::string> results = ResultLines(run.log);
    // The places and race times, for the closing note.
    for (const std::string& line : results) std::printf("%s\n", line.c_str());
    // Must stop the test here, since the loop below indexes the first five results. Later ones may
    // end in any way.
    ASSERT_GE(results.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(results[i].find(" won, place "), std::string::npos) << results[i];
    std::map<std::string, std::string> stored = StoredValues(run.data());
    // The stored count starts from nothing in a fresh folder and rises with each win, so five wins
    // make it at least 5.
    EXPECT_GE(StoredInt(stored, "Level"), 5);
    EXPECT_GT(StoredInt(stored, "Coin"), 0);
    ExpectNoErrorLine(run.log);
}

// Passes in two ways: the first result is anything but first place, or there is no result and the
// best bot is more than 5 units ahead of the player at the end of the trace.
TEST(AutoplaySessionTest, APlayerWhoKeepsTheShoesIsBeatenByTheBotsOrFailsTheFirstLevel) {
    ASSERT_TRUE(HaveRealLevels())
        << "Resources/Sections/End.json is missing or has no LevelEndPart: no level can be finished";
    // Stopped before the built-in player gives a stuck level up (120 s) and restarts it.
    GameRun run("--autoplay-tool 0 --seconds 110 --seed 1");
    ASSERT_EQ(run.game.exitCode, 0) << run.game.output;
    // Compares whole lines, so the log must hold exactly this text.
    ASSERT_TRUE(std::find(run.log.begin(), run.log.end(), "info: autoplay: on, keeping tool 0") !=
                run.log.end());
    ExpectNoErrorLine(run.log);
    std::vector<std::string> results = ResultLines(run.log);
    if (!results.empty()) {
        const std::string& first = results.front();
        std::printf("%s\n", first.c_str());
        ASSERT_EQ(first.rfind("info: autoplay: level 1 ", 0), 0u) << first;
        // The comma after the 1 keeps places such as 10 from matching.
        EXPECT_EQ(first.find("won, place 1,"), std::string::npos) << "the shoes alone won the first level";
        return;
    }
    // No result at all: the racer is stuck at an obstacle. The bots must be past it.
    std::optional<double> last;
    float player = -1e9f, bestBot = -1e9f;
    for (const std::string& text : ReadLines(run.trace())) {
        nlohmann::json line = nlohmann::json::parse(text);
        double time = line["time"].get<double>();
        // A later time opens a new sample and clears both positions, so after the loop they hold
        // the last moment only, not the furthest point of the run.
        if (!last || time > *last) {
            last = time;
            player = bestBot = -1e9f;
        }
        float z = line["position"][2].get<float>();
        if (line["racer"] == "Player")
            player = z;
        else
            bestBot = std::max(bestBot, z);
    }
    // Checked first because the message below reads the time out of it.
    ASSERT_TRUE(last) << "the trace is empty";
    EXPECT_GT(bestBot, player + 5.0f)
        << "after " << *last << " s on the shoes the player is not behind the bots";
}

}  // namespace
