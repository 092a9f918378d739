/*
 * Checks the race trace at three levels: the lines written for a scene built in code, the parsing
 * of the option that names the output file, and whole runs of the game binary. Trace text from the
 * first and last of these goes through one helper that turns each line into a JSON value, so the
 * checks can read fields by name. The scene test calls the writer directly with a chosen time,
 * while the runs of the binary judge the sampling rhythm, the exit code and the printed errors.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "platform/app/Options.h"
#include "platform/physics/Rigidbody.h"
#include "platform/resources/Resources.h"
#include "pooling/ObjectPooler_Old.h"
#include "racers/CharacterBehaviour.h"
#include "racers/RaceTrace.h"
#include "racers/ToolSwitch.h"
#include "tests/support/Commands.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

namespace {

// Every line has to be a complete JSON value by itself: parse throws on a blank or cut-off line,
// which fails the calling test. A newline at the very end adds no extra entry.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(RaceTraceTest, OneLinePerRacerWithItsPositionSpeedAndHeldTool) {
    RegisterGameTypesOnce();
    Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
    TestEngine test;
    GameObject* pooler = test.scene().CreateObject("Pooler");
    auto* rings = pooler->AddComponent<ObjectPooler_Old>();
    rings->Pools = {{ObjectType_Old::SwitchParticle, Resources::LoadTemplate("Effects/SwitchParticle"), 2}};
    GameObject* player = Instantiate(Resources::LoadTemplate("Racers/Player"), glm::vec3(0, 0.75f, 2));
    Instantiate(Resources::LoadTemplate("Racers/Bot"), glm::vec3(5, 0.75f, 3));
    Instantiate(Resources::LoadTemplate("Racers/Bot"), glm::vec3(10, 0.75f, 4));
    // Racers in the air without a track: they hang where they are.
    for (Rigidbody* body : test.scene().FindObjectsOfType<Rigidbody>()) body->SetUseGravity(false);
    // A stand-in racer with neither a body nor a tool holder.
    test.scene().CreateObject("Extra")->AddComponent<CharacterBehaviour>();
    test.Frame();
    player->GetComponent<ToolSwitch>()->Toolswitch(ToolIndex::Pickaxe);
    // Set after the last frame, so no physics step can move the racer or change its speed before
    // the trace is written: z is still 2.0 and the speed exactly 12.5.
    player->GetComponent<CharacterBehaviour>()->mainRb->SetVelocity(glm::vec3(0, 0, 12.5f));

    std::ostringstream out;
    RaceTrace::WriteLines(test.scene(), 2.5, out);
    std::vector<nlohmann::json> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 4u) << out.str();
    // Compared as raw text, because parsed values would not show a change in key order or number
    // format.
    EXPECT_EQ(
        out.str().substr(0, out.str().find('\n')),
        R"({"time":2.5,"racer":"Player","position":[0.0,0.75,2.0],"forwardSpeed":12.5,"tool":3,"timeScale":1.0})");
    EXPECT_EQ(lines[1]["racer"], "Bot");
    EXPECT_EQ(lines[2]["racer"], "Bot (2)") << "racers of one name are told apart";
    EXPECT_EQ(lines[2]["position"], nlohmann::json::parse("[10.0, 0.75, 4.0]"));
    EXPECT_EQ(lines[1]["tool"], 0);
    EXPECT_EQ(lines[3]["racer"], "Extra");
    // Null keeps a racer without a tool holder apart from one holding tool 0, as the first bot
    // does above.
    EXPECT_TRUE(lines[3]["tool"].is_null());
    EXPECT_EQ(lines[3]["forwardSpeed"], 0.0);
}

TEST(RaceTraceTest, TraceOptionNamesItsFile) {
    EXPECT_EQ(Options::Parse({"--trace", "race.jsonl"}).trace, std::filesystem::path("race.jsonl"));
    EXPECT_FALSE(Options::Parse({}).trace);
    EXPECT_THROW(Options::Parse({"--trace"}), std::invalid_argument);
}

using Result = CommandResult;

Result RunGame(const std::string& arguments) {
    return RunCommand(std::string(SIDELANE_GAME_BINARY) + " " + arguments);
}

TEST(RaceTraceTest, AHeadlessRunWritesEveryRacerEveryHalfSecondOfRealTime) {
    TempFolder folder;
    std::filesystem::path trace = folder / "race.jsonl";
    // Two seconds sampled every half second give four samples, at 0.5, 1.0, 1.5 and 2.0. The
    // single quotes keep a path with spaces as one argument.
    Result game = RunGame("--headless --seconds 2 --fps 30 --scene Scenes/Main --data-dir '" +
                          (folder / "data").string() + "' --trace '" + trace.string() + "'");
    ASSERT_EQ(game.exitCode, 0) << game.output;
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<nlohmann::json> lines = Lines(text.str());
    ASSERT_FALSE(lines.empty());
    // Each sample lists the same racers in the same order.
    std::vector<std::string> racers;
    // The lines that share the first line's time make up one sample, so the racer count comes from
    // the scene and isn't fixed here.
    for (const nlohmann::json& line : lines)
        if (line["time"] == lines[0]["time"]) racers.push_back(line["racer"]);
    ASSERT_EQ(lines.size(), 4 * racers.size()) << text.str();
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_DOUBLE_EQ(lines[i]["time"].get<double>(), 0.5 * static_cast<double>(i / racers.size() + 1));
        EXPECT_EQ(lines[i]["racer"], racers[i % racers.size()]);
        EXPECT_EQ(lines[i]["position"].size(), 3u);
        EXPECT_TRUE(lines[i]["forwardSpeed"].is_number());
        EXPECT_TRUE(lines[i].contains("tool"));
    }

    // The folder "missing" is never created, so the trace file can't be opened and the run has to
    // end with exit code 1.
    Result refused = RunGame("--headless --seconds 1 --data-dir '" + (folder / "data").string() +
                             "' --trace '" + (folder / "missing" / "race.jsonl").string() + "'");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("--trace: cannot write"), std::string::npos) << refused.output;

    // A file that fails once the run is going ends the trace with one error, not the game.
    Result full = RunGame("--headless --seconds 2 --scene Scenes/Main --data-dir '" +
                          (folder / "data").string() + "' --trace /dev/full");
    EXPECT_EQ(full.exitCode, 0) << full.output;
    size_t error = full.output.find("error: --trace: /dev/full");
    EXPECT_NE(error, std::string::npos) << full.output;
    // Searching from one past the first match finds only a second report, so an error repeated at
    // each later sample would fail here.
    EXPECT_EQ(full.output.find("error: --trace", error + 1), std::string::npos) << full.output;
}

}  // namespace
