#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/StateHash.h"
#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

// --state-hash: the same seed, input and fps give the same race, bit for bit.

namespace {

// The race of two minutes of autoplay with seed 1 at 60 fps, recorded before the physics step
// learnt to skip unchanged trigger pairs, to sync only moved objects and to keep its contacts in
// flat arrays: those must not change the race. A change of the first levels' content or of the
// game's rules changes the race, and the value is recorded again with the change. Recorded again
// when the start tap was taken as soon as the cover had lifted, two frames earlier than before,
// when the first levels gained their tutorials (a stretch of ground and a slowed moment), when
// coins went into the level's count at pickup rather than after their flight to the wallet, when
// the shoes' held speed ended with the shoes and the hammer stopped pushing a rising racer,
// when the camera, the lanes' spacing and the player's lane changed and the list was drawn again,
// when bots that fall behind the player began to catch up, when level 7 gained a pit, and when
// resting pieces began to fall asleep beside still kinematic ones and debris fallen far below the
// track began to stop (Bullet then solves the remaining contacts in another order), and when the
// volumes of log stacks and brick walls stopped pairing with their own pieces (the same), and
// when a body with one box where it stands began to use the box without a compound around it, and
// when bodies at rest began to fall asleep after one second instead of two, and when the solver
// went down from ten passes a step to six, and when bodies at rest began to fall asleep after
// half a second.
constexpr const char* kRecordedHash = "853268179a6cfef1";

std::vector<std::string> HashLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("state hash: ", 0) == 0) lines.push_back(line);
    return lines;
}

std::string RunAndHash() {
    TempFolder folder;
    CommandResult run =
        RunCommand(std::string(SIDELANE_GAME_BINARY) +
                   " --headless --autoplay --seed 1 --fps 60 --seconds 120 --state-hash"
                   " --data-dir " +
                   ShellQuote(folder / "data") + " --log-file " + ShellQuote(folder / "game.log") + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> lines = HashLines(run.output);
    EXPECT_EQ(lines.size(), 1u) << run.output;
    if (lines.empty()) return {};
    EXPECT_EQ(lines[0].size(), std::string("state hash: ").size() + 16) << lines[0];
    EXPECT_EQ(lines[0].find_first_not_of("0123456789abcdef", 12), std::string::npos) << lines[0];
    return lines[0].substr(12);
}

TEST(StateHashTest, TwoMinutesOfAutoplayEndInTheRecordedStateOnEveryRun) {
    std::string first = RunAndHash();
    std::string second = RunAndHash();
    EXPECT_EQ(first, second) << "two runs with the same seed, input and fps raced differently";
    EXPECT_NE(first, StateHash().Hex()) << "nothing was hashed";
    EXPECT_EQ(first, kRecordedHash) << "the race is not the one recorded";
}

TEST(StateHashTest, EveryBitOfAValueAndTheOrderOfValuesCount) {
    auto hex = [](auto... values) {
        StateHash hash;
        (hash.Add(values), ...);
        return hash.Hex();
    };
    // FNV-1a of nothing is its offset basis.
    EXPECT_EQ(StateHash().Hex(), "cbf29ce484222325");
    EXPECT_NE(hex(0.0f), hex(-0.0f));
    EXPECT_NE(hex(1.0f), hex(std::nextafter(1.0f, 2.0f)));
    EXPECT_NE(hex(1, 2), hex(2, 1));
    EXPECT_NE(hex(std::string_view("ab"), std::string_view("c")),
              hex(std::string_view("a"), std::string_view("bc")));
    EXPECT_EQ(hex(glm::vec3(1, 2, 3)), hex(1.0f, 2.0f, 3.0f));
}

}  // namespace
