#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/resources/Resources.h"
#include "racers/CharacterBehaviour.h"
#include "racers/EnemyBehaviour.h"
#include "racers/FixedTool.h"
#include "racers/ToolSwitch.h"
#include "session/GameManager.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

// Races on the physics test track (Resources/Tracks/PhysicsTest) with the real racer templates:
// every racer gets a copy of the track in its own lane, 5 m apart, and the simulated clock runs
// 60 frames and 150 physics steps per second.

namespace {

constexpr float kLaneSpacing = 5.0f;
constexpr float kTrackSurface = 0.0f;
constexpr float kRacerHalfHeight = 0.75f;
const char* const kToolNames[] = {"shoes", "axe", "hammer", "pickaxe", "oar"};

// Stands in for the climbing wall's forward-push volume until the obstacles bring their own
// behaviour: the push is on for a racer holding the pickaxe, off for any other tool and on
// leaving. Only a collider carrying a tool holder (a racer's body) counts.
class PushVolumeStandIn : public Component {
public:
    void OnTriggerEnter(Collider& other) override {
        if (ToolSwitch* tools = other.GetComponent<ToolSwitch>(); tools && HoldsPickaxe(*tools))
            tools->ActivateDeactivateForwardForce(true);
    }
    void OnTriggerStay(Collider& other) override {
        if (ToolSwitch* tools = other.GetComponent<ToolSwitch>())
            tools->ActivateDeactivateForwardForce(HoldsPickaxe(*tools));
    }
    void OnTriggerExit(Collider& other) override {
        if (ToolSwitch* tools = other.GetComponent<ToolSwitch>())
            tools->ActivateDeactivateForwardForce(false);
    }

private:
    static bool HoldsPickaxe(const ToolSwitch& tools) {
        return tools.currentTool.toolType == ToolType::Pickaxe;
    }
};

GameObject* FindBelow(GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (size_t i = 0; i < root.childCount(); ++i)
        if (GameObject* found = FindBelow(*root.child(i), name)) return found;
    return nullptr;
}

// One stretch of the track, between its two marks, and the tool that belongs to it.
struct Stretch {
    std::string name;
    int tool = 0;
    float start = 0.0f;
    float end = 0.0f;
};

// A racer in its lane, with what the test has seen of it.
struct Runner {
    GameObject* root = nullptr;
    GameObject* track = nullptr;
    CharacterBehaviour* racer = nullptr;
    ToolSwitch* tools = nullptr;
    Rigidbody* body = nullptr;
    float lane = 0.0f;
    // Tool switches by position: at z >= first, take tool second (each once, in order).
    std::vector<std::pair<float, int>> pilot;
    // Past this z the racer is frozen, as at a finish line, and no longer watched.
    float finish = 1e9f;
    bool finished = false;
    size_t nextSwitch = 0;
    std::map<float, double> reached;  // first real time at which z passed each watched mark
    float lowest = 1e9f, highest = -1e9f, sideways = 0.0f;

    glm::vec3 position() const { return root->transform().position(); }
    std::optional<double> TimeBetween(float from, float to) const {
        auto a = reached.find(from), b = reached.find(to);
        if (a == reached.end() || b == reached.end()) return std::nullopt;
        return b->second - a->second;
    }
};

class RaceSimulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypesOnce();
        Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
        GameManager::CanPlay = false;
        Random::Seed(11);
        // The effect rings as the main scene configures them (a tool switch spawns its particle
        // there) and the session's tuning record, which the boosters read.
        nlohmann::json authored = Resources::LoadJson("Session/Managers");
        nlohmann::json pooler;
        for (const nlohmann::json& c : authored["components"])
            if (c["type"] == "ObjectPooler_Old") pooler = c;
        ASSERT_TRUE(pooler.is_object()) << "Session/Managers has no ObjectPooler_Old";
        nlohmann::json managers = {{"name", "Managers"}, {"components", nlohmann::json::array()}};
        managers["components"].push_back({{"type", "GameControl"}});
        managers["components"].push_back(pooler);
        Resources::Instantiate(ObjectTemplate{"Tests/RaceManagers", "race managers", managers});
        test.Frame();
        ReadMarks();
    }
    void TearDown() override { GameManager::CanPlay = false; }

    // The stretches are read from the marks of a copy of the track that is taken away again.
    void ReadMarks() {
        GameObject* track = Instantiate(Resources::LoadTemplate("Tracks/PhysicsTest"));
        auto z = [&](const std::string& name) {
            GameObject* mark = FindBelow(*track, name);
            EXPECT_NE(mark, nullptr) << "the test track has no mark " << name;
            return mark ? mark->transform().position().z : NAN;
        };
        for (Stretch& s : stretches) {
            s.start = z(s.name + "Start");
            s.end = z(s.name + "End");
        }
        end = z("End");
        test.scene().Destroy(track);
        test.Frame();
    }

    Runner& AddRunner(float z, const std::string& racerTemplate = "Racers/Player") {
        float x = kLaneSpacing * static_cast<float>(runners.size());
        Runner& r = runners.emplace_back();
        r.lane = x;
        r.track = Instantiate(Resources::LoadTemplate("Tracks/PhysicsTest"), glm::vec3(x, 0, 0));
        FindBelow(*r.track, "PushVolume")->AddComponent<PushVolumeStandIn>();
        r.root = Instantiate(Resources::LoadTemplate(racerTemplate),
                             glm::vec3(x, kTrackSurface + kRacerHalfHeight, z));
        r.racer = r.root->GetComponent<CharacterBehaviour>();
        r.tools = r.root->GetComponent<ToolSwitch>();
        r.body = r.root->GetComponent<Rigidbody>();
        return r;
    }

    // Runs until every runner has passed its finish or the time is up, switching tools by the
    // runners' pilots and recording the marks they pass.
    void Race(double seconds, const std::vector<float>& marks) {
        double start = test.now();
        auto done = [&] {
            return std::all_of(runners.begin(), runners.end(), [](const Runner& r) { return r.finished; });
        };
        while (test.now() - start < seconds && !done()) {
            test.Frame();
            for (Runner& r : runners) {
                if (r.finished) continue;
                glm::vec3 p = r.position();
                while (r.nextSwitch < r.pilot.size() && p.z >= r.pilot[r.nextSwitch].first)
                    r.tools->Toolswitch(r.pilot[r.nextSwitch++].second);
                for (float mark : marks)
                    if (p.z >= mark) r.reached.emplace(mark, test.now());
                r.lowest = std::min(r.lowest, p.y);
                r.highest = std::max(r.highest, p.y);
                r.sideways = std::max(r.sideways, std::fabs(p.x - r.lane));
                if (p.z >= r.finish) {
                    r.finished = true;
                    r.racer->ChangeCanPlay(false);
                }
            }
        }
    }

    // A racer stays in its lane, never sinks into the track and, trampolines aside, never rises
    // more than a few metres above the obstacles.
    static void ExpectStaysOnTrack(const Runner& r, float ceiling, const std::string& who) {
        EXPECT_LT(r.sideways, 1e-3f) << who << " left its lane";
        EXPECT_GT(r.lowest, kTrackSurface + kRacerHalfHeight - 0.15f) << who << " sank into the track";
        EXPECT_LT(r.highest, ceiling) << who << " flew too high";
    }

    static std::string Seconds(std::optional<double> t) {
        if (!t) return "stalls";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f s", *t);
        return text;
    }

    TestEngine test{60.0};
    std::vector<Stretch> stretches{{"Ground", 0}, {"Logs", 1},  {"Wall", 2},
                                   {"Climb", 3},  {"Water", 4}, {"Trampoline", 0}};
    float end = 0.0f;
    std::vector<Runner> runners;  // reserved in the tests: runners are referred to by address
};

TEST_F(RaceSimulationTest, TheMatchingToolTakenBeforeEachStretchCarriesARacerOverTheWholeTrack) {
    runners.reserve(2);
    Runner& matching = AddRunner(0.0f);
    Runner& shoes = AddRunner(0.0f);
    matching.finish = shoes.finish = end;
    std::vector<float> marks{end};
    for (const Stretch& s : stretches) {
        // The tool of the stretch at its start, the shoes again at its end.
        matching.pilot.push_back({s.start, s.tool});
        matching.pilot.push_back({s.end, 0});
        marks.push_back(s.start);
        marks.push_back(s.end);
    }
    Race(30.0, marks);

    std::printf("%-11s %-9s %s\n", "stretch", "tool", "time");
    for (const Stretch& s : stretches)
        std::printf("%-11s %-9s %s\n", s.name.c_str(), kToolNames[s.tool],
                    Seconds(matching.TimeBetween(s.start, s.end)).c_str());
    std::printf("%-11s %-9s %s\n", "whole", "matching",
                Seconds(matching.TimeBetween(stretches[0].start, end)).c_str());

    EXPECT_GE(matching.position().z, end) << "stopped at z = " << matching.position().z;
    for (const Stretch& s : stretches) EXPECT_TRUE(matching.TimeBetween(s.start, s.end)) << s.name;
    EXPECT_LT(shoes.position().z, 40.0f) << "the log stack stops a racer that keeps the shoes";
    ExpectStaysOnTrack(matching, 30.0f, "the racer");
    ExpectStaysOnTrack(shoes, 1.0f, "the racer with the shoes");
}

TEST_F(RaceSimulationTest, EveryStretchIsCrossedFastestWithItsOwnToolAndTheShoesStallAtEachObstacle) {
    // One racer per stretch and tool, started 6 m before the stretch on the shoes and switched to
    // the tool of the trial 3 m before it (the ground stretch is run from the start line).
    struct Trial {
        const Stretch* stretch;
        int tool;
        Runner* runner;
    };
    std::vector<Trial> trials;
    runners.reserve(stretches.size() * 5);
    for (const Stretch& s : stretches)
        for (int tool = 0; tool < 5; ++tool) {
            bool fromStart = s.name == "Ground";
            Runner& r = AddRunner(fromStart ? 0.0f : s.start - 6.0f);
            r.pilot = {{fromStart ? -100.0f : s.start - 3.0f, tool}};
            r.finish = s.end;
            trials.push_back({&s, tool, &r});
        }
    std::vector<float> marks;
    for (const Stretch& s : stretches) {
        marks.push_back(s.start);
        marks.push_back(s.end);
    }
    // A racer on a wrong tool that has not crossed in 12 s has stalled.
    Race(12.0, marks);

    std::printf("%-11s", "stretch");
    for (const char* tool : kToolNames) std::printf(" %9s", tool);
    std::printf("\n");
    for (const Stretch& s : stretches) {
        std::printf("%-11s", s.name.c_str());
        for (const Trial& t : trials)
            if (t.stretch == &s) std::printf(" %9s", Seconds(t.runner->TimeBetween(s.start, s.end)).c_str());
        std::printf("\n");
    }

    for (const Stretch& s : stretches) {
        SCOPED_TRACE(s.name);
        std::optional<double> own;
        for (const Trial& t : trials)
            if (t.stretch == &s && t.tool == s.tool) own = t.runner->TimeBetween(s.start, s.end);
        ASSERT_TRUE(own) << "its own tool does not get a racer across";
        for (const Trial& t : trials) {
            if (t.stretch != &s || t.tool == s.tool) continue;
            std::optional<double> other = t.runner->TimeBetween(s.start, s.end);
            // The trampoline throws every racer alike; what counts there is that each comes down
            // on its lane and carries on, the shoes ahead.
            double margin = s.name == "Trampoline" ? 1.0 : 1.5;
            if (other) {
                EXPECT_GT(*other, *own * margin) << kToolNames[t.tool] << " is nearly as fast";
            }
            if (t.tool == 0 && s.name != "Trampoline") {
                EXPECT_FALSE(other) << "a racer on the shoes gets over this obstacle";
            }
        }
        for (const Trial& t : trials)
            if (t.stretch == &s)
                ExpectStaysOnTrack(*t.runner, s.name == "Trampoline" ? 30.0f : 8.0f,
                                   s.name + " with the " + kToolNames[t.tool]);
    }
}

TEST_F(RaceSimulationTest, AFrozenRacerStandsStillWhileItsShoesStepAndRunsOnceFreed) {
    runners.reserve(1);
    Runner& r = AddRunner(5.0f);
    test.Frame();
    r.racer->ChangeCanPlay(false);
    test.RunFor(2.0);
    EXPECT_NEAR(r.position().z, 5.0f, 1e-3f);
    EXPECT_NEAR(r.position().y, kRacerHalfHeight, 1e-3f);

    r.racer->ChangeCanPlay(true);
    test.RunFor(1.0);
    EXPECT_GT(r.body->velocity().z, 14.0f);
    EXPECT_GT(r.position().z, 15.0f);
}

TEST_F(RaceSimulationTest, ABotForcedOntoTheRightToolAtEachObstacleFinishesTheTrack) {
    runners.reserve(1);
    Runner& bot = AddRunner(0.0f, "Racers/Bot");
    ASSERT_NE(dynamic_cast<EnemyBehaviour*>(bot.racer), nullptr);
    // Fixed-tool volumes as a track section would place them, at the start of each obstacle's
    // stretch.
    for (const Stretch& s : stretches) {
        if (s.tool == 0) continue;
        GameObject* volume = test.scene().CreateObject("FixedTool " + s.name, bot.track);
        volume->SetActive(false);
        volume->transform().SetPosition(glm::vec3(bot.lane, 1.0f, s.start + 1.0f));
        volume->AddComponent<BoxCollider>()->SetTrigger(true);
        auto* fixed = volume->AddComponent<FixedTool>();
        fixed->fixedToolİndex = s.tool;
        fixed->time = 4.0f;
        fixed->CooldownTime = 1.0f;
        volume->SetActive(true);
    }
    test.Frame();
    GameManager::CanPlay = true;
    bot.racer->ChangeCanPlay(true);  // random switching starts
    std::vector<float> marks{end};
    for (const Stretch& s : stretches) marks.push_back(s.end);
    bot.finish = end;
    double start = test.now();
    Race(60.0, marks);

    if (bot.reached.count(end)) std::printf("bot: whole track in %.2f s\n", bot.reached[end] - start);
    EXPECT_GE(bot.position().z, end) << "stopped at z = " << bot.position().z;
    ExpectStaysOnTrack(bot, 30.0f, "the bot");
}

}  // namespace
