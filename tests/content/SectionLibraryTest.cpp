#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "level/LevelScript.h"
#include "level/PlatformScript.h"
#include "obstacles/Collectable.h"
#include "obstacles/CollectableManager.h"
#include "obstacles/LevelEndPart.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/resources/Resources.h"
#include "racers/CharacterBehaviour.h"
#include "racers/FixedTool.h"
#include "racers/ToolBox.h"
#include "racers/ToolSwitch.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

// The section library (Resources/Sections), raced headless with the real racer templates. Each
// section is laid behind the start section and followed by a plain run-out, in its own lane, as
// a level lays them out; a racer takes the tools of the section's route (written with the
// sections by tools/make-sections.py) and must cross in the time the route allows, while a racer
// on a wrong tool stalls at the obstacles or is clearly slower.

namespace {

constexpr float kLaneSpacing = 5.0f;
constexpr float kFirstLane = 100.0f;
constexpr float kRacerHalfHeight = 0.75f;
const glm::vec3 kStartPosition{0.0f, 0.14f, 0.0f};  // where a level puts its start section
const glm::vec3 kRacerStart{0.0f, 0.75f, 5.5f};     // the level manager's charOffsetFromStart

struct Obstacle {
    float from = 0.0f, to = 0.0f;
    int tool = 0;
};

// One section as the generator describes it.
struct SectionRoute {
    std::string name;
    std::vector<int> tools;
    float length = 0.0f;
    std::vector<std::pair<float, int>> route;  // take the tool from this local z on
    std::vector<Obstacle> obstacles;
    // Local z from, local z to, and the highest the racer's middle may ride between them (over a
    // dig slab: the passage's floor and a margin, so a racer lifted out of the cut shows).
    std::vector<std::array<float, 3>> ceilings;
    float par = 0.0f;    // crossing time measured when the section was tuned
    float bound = 0.0f;  // the time the test allows
};

std::vector<SectionRoute> LoadRoutes() {
    std::ifstream file(SIDELANE_SOURCE_DIR "/tests/content/SectionRoutes.json");
    nlohmann::json data = nlohmann::json::parse(file);
    std::vector<SectionRoute> routes;
    for (const nlohmann::json& s : data) {
        SectionRoute r;
        r.name = s["name"];
        r.tools = s["tools"].get<std::vector<int>>();
        r.length = s["length"];
        for (const nlohmann::json& step : s["route"])
            r.route.push_back({step[0].get<float>(), step[1].get<int>()});
        for (const nlohmann::json& o : s["obstacles"]) r.obstacles.push_back({o[0], o[1], o[2]});
        for (const nlohmann::json& c : s["ceilings"]) r.ceilings.push_back(c.get<std::array<float, 3>>());
        r.par = s["par"];
        r.bound = s["bound"];
        routes.push_back(r);
    }
    return routes;
}

const std::vector<SectionRoute>& Routes() {
    static const std::vector<SectionRoute> routes = LoadRoutes();
    return routes;
}

std::vector<std::string> LibraryNames() {
    std::vector<std::string> names;
    for (const SectionRoute& r : Routes())
        if (r.name != "Start" && r.name != "End") names.push_back(r.name);
    return names;
}

// Places a section at the exit point (child 0) of the one before, as a level does: created at the
// exit's pose, then pulled back so that its entry point (child 1) lands on that exit.
GameObject* PlaceAfter(GameObject& previous, const std::string& section, GameObject* parent) {
    Transform& exit = previous.child(0)->transform();
    GameObject* placed =
        Instantiate(Resources::LoadTemplate("Sections/" + section), exit.position(), exit.rotation(), parent);
    Transform& t = placed->transform();
    glm::vec3 e = placed->child(1)->transform().localPosition();
    glm::vec3 s = t.localScale();
    glm::vec3 p = t.position() - (t.forward() * (e.z * s.z) + t.right() * e.x);
    t.SetPosition(p - t.up() * (e.y * s.y));
    return placed;
}

// A racer in its own lane on start, section and run-out, with what the test has seen of it.
struct Lane {
    std::string label;
    float x = 0.0f;
    GameObject* road = nullptr;
    GameObject* section = nullptr;
    GameObject* racer = nullptr;
    CharacterBehaviour* behaviour = nullptr;
    ToolSwitch* tools = nullptr;
    std::vector<std::pair<float, int>> pilot;  // world z, tool
    size_t nextSwitch = 0;
    float entry = 0.0f, exit = 0.0f;
    std::optional<double> entered, crossed;
    float lowest = 1e9f;
    std::vector<std::array<float, 3>> ceilings;  // the route's, for the route's racer
    std::vector<float> highest;                  // the racer's highest middle under each of them

    std::vector<std::pair<float, std::string>> sectionStarts;  // world z of each section's entry

    float z() const { return racer->transform().position().z; }
    // Where the racer is, as "section + local z", for a message.
    std::string Where() const {
        std::string where = "the start";
        float local = z();
        for (const auto& [from, section] : sectionStarts)
            if (z() >= from) {
                where = section;
                local = z() - from;
            }
        char text[64];
        std::snprintf(text, sizeof text, " + %.1f m", local);
        return where + text;
    }
    std::optional<double> time() const {
        if (!entered || !crossed) return std::nullopt;
        return *crossed - *entered;
    }
};

class SectionLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::Seed(5);
        // The main session on its ready-made test levels: the managers, the coin wallet and the
        // tool buttons that the sections talk to. The test's lanes lie well beside its level.
        test.Frames(2);
        if (!CollectableManager::I())
            test.scene().CreateObject("Coins")->AddComponent<CollectableManager>()->collectableValue = 5;
    }
    void TearDown() override { GameManager::CanPlay = false; }

    // A new lane beside the others with its road and the start section; returns the start.
    GameObject& NewLane(const std::string& label) {
        Lane& lane = lanes.emplace_back();
        lane.label = label;
        lane.x = kFirstLane + kLaneSpacing * static_cast<float>(lanes.size());
        lane.road = test.scene().CreateObject("Road " + label);
        return *Instantiate(Resources::LoadTemplate("Sections/Start"),
                            kStartPosition + glm::vec3(lane.x, 0, 0), glm::quat(1, 0, 0, 0), lane.road);
    }

    Lane& AddLane(const std::string& section, const std::string& label,
                  const std::string& racer = "Racers/Player", const std::string& runOut = "Ground02") {
        GameObject& start = NewLane(label);
        Lane& lane = lanes.back();
        lane.section = PlaceAfter(start, section, lane.road);
        PlaceAfter(*lane.section, runOut, lane.road);
        lane.entry = lane.section->child(1)->transform().position().z;
        lane.exit = lane.section->child(0)->transform().position().z;
        lane.racer = Instantiate(Resources::LoadTemplate(racer), kRacerStart + glm::vec3(lane.x, 0, 0));
        lane.behaviour = lane.racer->GetComponent<CharacterBehaviour>();
        lane.tools = lane.racer->GetComponent<ToolSwitch>();
        return lane;
    }

    // A whole level in one lane as a level lays it out: the start section, `sections` one after
    // the other and the end section with its finish line.
    Lane& AddLevelLane(const std::vector<std::string>& sections, const std::string& label,
                       const std::string& racer = "Racers/Bot") {
        GameObject* last = &NewLane(label);
        Lane& lane = lanes.back();
        for (const std::string& section : sections) {
            last = PlaceAfter(*last, section, lane.road);
            lane.sectionStarts.push_back({last->child(1)->transform().position().z, section});
        }
        GameObject* end = PlaceAfter(*last, "End", lane.road);
        lane.entry = kRacerStart.z;
        lane.exit = end->child(0)->transform().position().z;
        lane.racer = Instantiate(Resources::LoadTemplate(racer), kRacerStart + glm::vec3(lane.x, 0, 0));
        lane.behaviour = lane.racer->GetComponent<CharacterBehaviour>();
        lane.tools = lane.racer->GetComponent<ToolSwitch>();
        return lane;
    }

    // Runs until every lane has crossed its section or the time is up.
    void Race(double seconds) {
        test.Frame();
        GameManager::CanPlay = true;
        for (Lane& lane : lanes) lane.behaviour->ChangeCanPlay(true);
        double start = test.now();
        auto done = [&] {
            return std::all_of(lanes.begin(), lanes.end(),
                               [](const Lane& l) { return l.crossed.has_value(); });
        };
        while (test.now() - start < seconds && !done()) {
            test.Frame();
            for (Lane& lane : lanes) {
                if (lane.crossed) continue;
                float z = lane.z();
                while (lane.nextSwitch < lane.pilot.size() && z >= lane.pilot[lane.nextSwitch].first)
                    lane.tools->Toolswitch(lane.pilot[lane.nextSwitch++].second);
                if (!lane.entered && z >= lane.entry) lane.entered = test.now();
                if (z >= lane.exit) {
                    lane.crossed = test.now();
                    lane.behaviour->ChangeCanPlay(false);
                }
                lane.lowest = std::min(lane.lowest, lane.racer->transform().position().y);
                for (size_t i = 0; i < lane.ceilings.size(); ++i) {
                    const std::array<float, 3>& c = lane.ceilings[i];
                    if (z >= lane.entry + c[0] && z <= lane.entry + c[1])
                        lane.highest[i] = std::max(lane.highest[i], lane.racer->transform().position().y);
                }
            }
        }
    }

    std::string Errors() {
        std::string errors;
        for (const std::string& line : test.log().lines())
            if (line.rfind("error", 0) == 0) errors += line + "\n";
        return errors;
    }

    static std::string Seconds(std::optional<double> t) {
        if (!t) return "stalls";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f s", *t);
        return text;
    }

    GameScene test{GameScene::kReadyMadeScene};
    std::vector<Lane> lanes;  // reserved before lanes are added: referred to by address
};

class SectionCrossingTest : public SectionLibraryTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SectionCrossingTest, TheRouteToolCrossesInTimeAndAWrongToolStallsOrIsClearlySlower) {
    const SectionRoute& route = *std::find_if(Routes().begin(), Routes().end(),
                                              [](const SectionRoute& r) { return r.name == GetParam(); });
    // The route's racer, then one racer per wrong tool that takes that tool wherever the route
    // takes an obstacle's tool (the shoes keep the shoes throughout).
    std::set<int> obstacleTools;
    for (const Obstacle& o : route.obstacles) obstacleTools.insert(o.tool);
    std::vector<int> wrong;
    if (!obstacleTools.empty())
        for (int tool = 0; tool < 5; ++tool)
            if (!obstacleTools.count(tool)) wrong.push_back(tool);
    lanes.reserve(1 + wrong.size());
    Lane& own = AddLane(route.name, "route");
    own.ceilings = route.ceilings;
    own.highest.assign(route.ceilings.size(), -1e9f);
    for (auto [z, tool] : route.route) own.pilot.push_back({own.entry + z, tool});
    for (int tool : wrong) {
        Lane& lane = AddLane(route.name, ToolIndex::Name(tool));
        for (auto [z, t] : route.route) lane.pilot.push_back({lane.entry + z, t == 0 ? 0 : tool});
    }
    std::vector<Ref<GameObject>> coins;
    for (Collectable* coin : own.section->GetComponentsInChildren<Collectable>())
        coins.emplace_back(coin->gameObject());
    int coinsBefore = test.settings().GetInt("Coin", 0);

    // A racer that has not crossed by then has stalled.
    Race(std::max(route.bound * 2.0, 12.0));

    std::printf("%-18s %-16s %9s", route.name.c_str(), "route", Seconds(own.time()).c_str());
    for (size_t i = 0; i < wrong.size(); ++i)
        std::printf("  %s %s", ToolIndex::Name(wrong[i]).c_str(), Seconds(lanes[i + 1].time()).c_str());
    std::printf("\n");

    ASSERT_TRUE(own.time()) << "the route's tools do not get a racer across (stopped at local z "
                            << own.z() - own.entry << ")";
    EXPECT_LT(*own.time(), route.bound) << "slower than the route allows";
    EXPECT_GT(own.lowest, -0.2f) << "the racer fell below the track";
    for (size_t i = 0; i < own.ceilings.size(); ++i)
        EXPECT_LT(own.highest[i], own.ceilings[i][2])
            << "the racer rode up out of the passage between local z " << own.ceilings[i][0] << " and "
            << own.ceilings[i][1];
    for (size_t i = 0; i < wrong.size(); ++i) {
        std::optional<double> t = lanes[i + 1].time();
        if (wrong[i] == 0) {
            EXPECT_TRUE(!t || *t > *own.time() * 1.5) << "a racer on the shoes crosses in " << *t << " s";
        } else if (t) {
            EXPECT_GT(*t, *own.time() * 1.2) << ToolIndex::Name(wrong[i]) << " is nearly as fast";
        }
    }
    // The route's racer (the player) takes every coin of the section.
    if (!coins.empty()) {
        size_t left = std::count_if(coins.begin(), coins.end(),
                                    [](const Ref<GameObject>& c) { return c && !c->destroyPending(); });
        EXPECT_EQ(left, 0u) << "coins off the racer's path";
        EXPECT_EQ(test.settings().GetInt("Coin", 0) - coinsBefore,
                  static_cast<int>(coins.size()) * CollectableManager::I()->collectableValue);
    }
    EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Library, SectionCrossingTest, ::testing::ValuesIn(LibraryNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_F(SectionLibraryTest, ThePendulumsRodNeverPassesThroughARacer) {
    // Racers on every tool, twice, each under its own pendulum (their swings start at random
    // times), knocked back and running on at their pace. A racer's figure is a column 0.3 m round
    // from its feet to the top of its head, 1.9 m up; the rod is 0.12 m thick.
    constexpr int kLanes = 10;
    lanes.reserve(kLanes);
    for (int i = 0; i < kLanes; ++i) AddLane("Pendulum01", ToolIndex::Name(i % 5) + " " + std::to_string(i));
    Race(0.0);
    for (int i = 0; i < kLanes; ++i) lanes[static_cast<size_t>(i)].tools->Toolswitch(i % 5);
    float nearest = 1e9f;
    double start = test.now();
    while (test.now() - start < 20.0) {
        test.Frame();
        for (Lane& lane : lanes) {
            if (lane.z() >= lane.exit) lane.behaviour->ChangeCanPlay(false);
            Transform& rod = lane.section->Find("Pendulum/Rod")->transform();
            glm::vec3 half = rod.up() * (rod.localScale().y * 0.5f);
            glm::vec3 a = rod.position() + half, b = rod.position() - half;
            glm::vec3 feet = lane.racer->transform().position() - glm::vec3(0, 0.75f, 0);
            for (float h = 0.0f; h <= 1.9f; h += 0.1f) {
                glm::vec3 p = feet + glm::vec3(0, h, 0);
                float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
                nearest = std::min(nearest, glm::distance(p, a + (b - a) * t));
            }
        }
    }
    EXPECT_GT(nearest, 0.3f + 0.06f);
    for (Lane& lane : lanes) EXPECT_GE(lane.z(), lane.exit) << lane.label << " got past";
    EXPECT_EQ(Errors(), "");
}

TEST_F(SectionLibraryTest, EverySectionFollowsTheTrackConventions) {
    const std::set<std::string> kTags = {"Untagged", "ground", "log",   "Water",
                                         "wall",     "Brick",  "climb", "Tranbolin"};
    float x = kFirstLane;
    for (const SectionRoute& route : Routes()) {
        SCOPED_TRACE(route.name);
        GameObject* s =
            Instantiate(Resources::LoadTemplate("Sections/" + route.name), glm::vec3(x += 10.0f, -50.0f, 0));
        ASSERT_GE(s->childCount(), 3u);
        EXPECT_EQ(s->child(0)->name(), "Exit");
        EXPECT_EQ(s->child(1)->name(), "Entry");
        EXPECT_EQ(s->child(1)->transform().localPosition(), glm::vec3(0.0f));
        EXPECT_NEAR(s->child(0)->transform().localPosition().z, route.length, 1e-3f);
        auto* platform = s->GetComponent<PlatformScript>();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->toolIndicesInPlatform, route.tools);

        std::set<int> obstacleTools;
        for (const Obstacle& o : route.obstacles) obstacleTools.insert(o.tool);
        std::set<int> botTools;
        for (FixedTool* f : s->GetComponentsInChildren<FixedTool>(true)) botTools.insert(f->fixedToolİndex);
        for (int tool : obstacleTools)
            EXPECT_TRUE(botTools.count(tool))
                << "no fixed-tool volume gives the bots the " << ToolIndex::Name(tool);
        for (int tool : route.tools)
            EXPECT_TRUE(tool == 0 || obstacleTools.count(tool))
                << ToolIndex::Name(tool) << " is listed but not needed";

        // Solid shapes stay in the lane; only decor (no colliders) stands between the lanes.
        for (Collider* c : s->GetComponentsInChildren<Collider>(true)) {
            SCOPED_TRACE(c->gameObject()->name());
            EXPECT_TRUE(kTags.count(c->gameObject()->tag())) << "tag " << c->gameObject()->tag();
            EXPECT_LT(std::fabs(c->transform().position().x - x), 1.6f);
        }
        // Water is never crossed without the oar, so every water slab has the oar's volume.
        bool water = false;
        for (Collider* c : s->GetComponentsInChildren<Collider>(true))
            water = water || c->gameObject()->CompareTag("Water");
        if (water) {
            EXPECT_TRUE(botTools.count(4));
        }
    }
    test.Frame();
    EXPECT_EQ(Errors(), "");
}

TEST_F(SectionLibraryTest, ARacerCrossingTheFinishLineTakesItsPlaceAndSwitchesTheEndObjectOn) {
    // The session's level instance keeps the finishing order.
    ASSERT_TRUE(LevelManager::_currentLevel);
    lanes.reserve(1);
    Lane& lane = AddLane("Ground01", "bot", "Racers/Bot", "End");
    auto* finish = lane.road->GetComponentInChildren<LevelEndPart>();
    ASSERT_NE(finish, nullptr);
    test.Frame();
    EXPECT_FALSE(finish->EndObject->activeSelf());
    GameManager::CanPlay = true;
    lane.behaviour->ChangeCanPlay(true);
    test.RunUntil([&] { return lane.behaviour->currentPlace > 0; }, 20.0);

    ASSERT_EQ(LevelManager::_currentLevel->finishedChars.size(), 1u);
    EXPECT_EQ(LevelManager::_currentLevel->finishedChars[0].get(), lane.behaviour);
    EXPECT_EQ(lane.behaviour->currentPlace, 1);
    EXPECT_TRUE(finish->EndObject->activeSelf());
    // The racer stops at the line: the level's end reference (the end section's exit) is there.
    EXPECT_NEAR(lane.z(), finish->transform().position().z, 1.5f);
    EXPECT_EQ(Errors(), "");
}

// The level list that the matrix build wrote into the track data: enough normal levels, bonus
// tracks where bonus levels are played, endless play drawn from normal levels only, and tool
// boxes that never take away a tool the rest of the level needs.
TEST(LevelListContentTest, TheListGrowsFromOneToolToAllFiveWithBonusTracksAtEveryFifthLevel) {
    Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
    nlohmann::json track = Resources::LoadJson("Session/Track");
    nlohmann::json holder;
    for (const nlohmann::json& c : track["components"])
        if (c["type"] == "LevelMatrixHolder") holder = c["fields"];
    ASSERT_TRUE(holder.is_object());
    std::map<std::string, const SectionRoute*> routes;
    for (const SectionRoute& r : Routes()) routes["Sections/" + r.name] = &r;

    const nlohmann::json& levels = holder["levels"];
    int normal = 0;
    std::vector<std::set<int>> toolsOfLevel;
    for (size_t n = 0; n < levels.size(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        std::vector<const SectionRoute*> sections;
        for (int slot = 0; slot < 7; ++slot) {
            const nlohmann::json& prefab = levels[n]["prefabObj" + std::to_string(slot)];
            if (prefab.is_null()) continue;
            ASSERT_TRUE(routes.count(prefab.get<std::string>())) << prefab;
            sections.push_back(routes[prefab.get<std::string>()]);
        }
        ASSERT_FALSE(sections.empty());
        std::set<int> tools;
        float par = 0.0f;
        for (const SectionRoute* s : sections) {
            tools.insert(s->tools.begin(), s->tools.end());
            par += s->par;
        }
        EXPECT_LT(par, 60.0f) << "too long a race";
        bool bonus = (n + 1) % 5 == 0;
        if (bonus) {
            EXPECT_EQ(tools, std::set<int>{0}) << "a bonus track needs only the shoes";
            EXPECT_LE(sections.size(), 4u);
        } else {
            ++normal;
        }
        // A tool box shows exactly its tools: it must list every tool of its level.
        for (const SectionRoute* s : sections) {
            if (s->name.rfind("ToolBox", 0) != 0) continue;
            nlohmann::json box = Resources::LoadJson("Sections/" + s->name);
            for (const nlohmann::json& child : box["children"])
                for (const nlohmann::json& c : child.value("components", nlohmann::json::array()))
                    if (c["type"] == "ToolBox") {
                        std::vector<int> shown = c["fields"]["toolsToActivate"];
                        for (int tool : tools)
                            EXPECT_NE(std::find(shown.begin(), shown.end(), tool), shown.end())
                                << s->name << " hides " << ToolIndex::Name(tool);
                    }
        }
        toolsOfLevel.push_back(tools);
    }
    EXPECT_GE(normal, 30);
    EXPECT_EQ(toolsOfLevel[0].size(), 2u) << "the first level calls for the shoes and one tool";
    EXPECT_EQ(toolsOfLevel[toolsOfLevel.size() - 2].size(), 5u)
        << "the last normal level calls for all five tools";
    for (const nlohmann::json& pair : holder["randomLevelIntervals"]) {
        int a = pair[0], b = pair[1];
        ASSERT_LE(a, b);
        ASSERT_LT(b, static_cast<int>(levels.size()));
        for (int n = a; n <= b; ++n)
            EXPECT_NE((n + 1) % 5, 0) << "endless play would draw the bonus track " << n;
    }
    ASSERT_FALSE(holder["randomBonusLevelIntervals"].empty()) << "endless bonus levels need bonus tracks";
    for (const nlohmann::json& pair : holder["randomBonusLevelIntervals"]) {
        int a = pair[0], b = pair[1];
        ASSERT_LE(a, b);
        ASSERT_LT(b, static_cast<int>(levels.size()));
        for (int n = a; n <= b; ++n)
            EXPECT_EQ((n + 1) % 5, 0) << "an endless bonus level would draw the normal track " << n;
    }
}

}  // namespace

namespace {

// The track sections of level `n` of the built level list.
std::vector<std::string> LevelSections(size_t n) {
    Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
    nlohmann::json track = Resources::LoadJson("Session/Track");
    std::vector<std::string> sections;
    for (const nlohmann::json& c : track["components"]) {
        if (c["type"] != "LevelMatrixHolder") continue;
        const nlohmann::json& level = c["fields"]["levels"].at(n);
        for (int slot = 0; slot < 7; ++slot) {
            const nlohmann::json& prefab = level["prefabObj" + std::to_string(slot)];
            if (prefab.is_string())
                sections.push_back(prefab.get<std::string>().substr(sizeof "Sections/" - 1));
        }
    }
    return sections;
}

// How long a bot may make no headway (a gate's cycle, a digger's pace) before it counts as stuck.
constexpr double kLongestStall = 5.0;
constexpr int kBotsPerLevel = 3;

class BotLevelTest : public SectionLibraryTest, public ::testing::WithParamInterface<int> {};

// The bots race a whole level of the list on their own: the fixed-tool volumes of its sections
// hand them the tool of each obstacle and random switching does the rest. Every one finishes,
// and none stands for long anywhere.
TEST_P(BotLevelTest, EveryBotFinishesTheLevelWithoutStandingStill) {
    std::vector<std::string> sections = LevelSections(static_cast<size_t>(GetParam()));
    ASSERT_FALSE(sections.empty());
    lanes.reserve(kBotsPerLevel);
    for (int i = 0; i < kBotsPerLevel; ++i) AddLevelLane(sections, "bot " + std::to_string(i));
    struct Headway {
        float z = 0.0f;
        double since = 0.0, longest = 0.0;
        std::string where;
    };
    std::vector<Headway> headway(lanes.size());
    test.Frame();
    GameManager::CanPlay = true;
    for (Lane& lane : lanes) lane.behaviour->ChangeCanPlay(true);
    double start = test.now();
    auto finished = [](const Lane& l) { return l.behaviour->currentPlace > 0; };
    while (test.now() - start < 150.0 && !std::all_of(lanes.begin(), lanes.end(), finished)) {
        test.Frame();
        for (size_t i = 0; i < lanes.size(); ++i) {
            Lane& lane = lanes[i];
            Headway& h = headway[i];
            if (finished(lane)) continue;
            if (lane.z() > h.z + 1.0f) {
                h.z = lane.z();
                h.since = test.now();
            } else if (test.now() - h.since > h.longest) {
                h.longest = test.now() - h.since;
                h.where = lane.Where();
            }
        }
    }
    for (size_t i = 0; i < lanes.size(); ++i) {
        SCOPED_TRACE(lanes[i].label);
        std::printf("level %d %s: %s, longest stall %.1f s at %s\n", GetParam() + 1, lanes[i].label.c_str(),
                    finished(lanes[i]) ? "finished" : ("stuck at " + lanes[i].Where()).c_str(),
                    headway[i].longest, headway[i].where.c_str());
        EXPECT_TRUE(finished(lanes[i])) << "stuck at " << lanes[i].Where();
        EXPECT_LT(headway[i].longest, kLongestStall) << "stood still at " << headway[i].where;
    }
    EXPECT_EQ(Errors(), "");
}

// Later levels of the list where bots once stood for good: water after a climbing wall
// (MixClimbWater01, MixAll01), a dig slab after a climbing wall, three waters in a row.
INSTANTIATE_TEST_SUITE_P(LaterLevels, BotLevelTest, ::testing::Values(21, 22, 27, 30, 37, 38),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

}  // namespace

namespace {

// The hammer's hop over a brick wall is a short jump: whatever the swing of the hammer as it
// meets the wall, the racer's feet rise less than 3 m above the track, and the racer is back on
// the ground before the next obstacle of the section, which it has to meet with its own tool.
TEST_F(SectionLibraryTest, TheHammersHopOverABrickWallStaysLowAndLandsBeforeTheNextObstacle) {
    constexpr float kHighestHop = 3.0f;
    // The feet's height as a racer runs into the next obstacle: on the track, or riding over a
    // freed brick of the wall before (0.36 m deep).
    constexpr float kOnTheGround = 0.5f;
    constexpr int kSwingPhases = 5;  // the hammer taken at 0, 0.3, ... 1.2 m later
    const std::vector<std::string> kSections = {"Wall01",        "Wall02",         "Wall03",
                                                "MixLogsWall01", "MixWallClimb01", "MixAll01"};
    struct Watch {
        size_t lane;
        std::string what;
        size_t ceiling;
        float limit;
    };
    std::vector<Watch> watches;
    lanes.reserve(kSections.size() * kSwingPhases);
    for (const std::string& name : kSections) {
        const SectionRoute& route = *std::find_if(Routes().begin(), Routes().end(),
                                                  [&](const SectionRoute& r) { return r.name == name; });
        for (int phase = 0; phase < kSwingPhases; ++phase) {
            Lane& lane = AddLane(name, name + " phase " + std::to_string(phase));
            for (auto [z, tool] : route.route)
                lane.pilot.push_back(
                    {lane.entry + z + (tool == ToolIndex::Hammer ? 0.3f * phase : 0.0f), tool});
            for (size_t o = 0; o < route.obstacles.size(); ++o) {
                const Obstacle& wall = route.obstacles[o];
                if (wall.tool != ToolIndex::Hammer) continue;
                lane.ceilings.push_back({wall.from, wall.from + 12.0f, 0.0f});
                watches.push_back({lanes.size() - 1, "the hop over the wall at " + std::to_string(wall.from),
                                   lane.ceilings.size() - 1, kHighestHop});
                if (o + 1 < route.obstacles.size()) {
                    float next = route.obstacles[o + 1].from;
                    lane.ceilings.push_back({next - 1.0f, next - 0.3f, 0.0f});
                    watches.push_back({lanes.size() - 1,
                                       "running into the obstacle at " + std::to_string(next),
                                       lane.ceilings.size() - 1, kOnTheGround});
                }
            }
            lane.highest.assign(lane.ceilings.size(), -1e9f);
        }
    }
    Race(40.0);
    for (const Watch& w : watches) {
        const Lane& lane = lanes[w.lane];
        float feet = lane.highest[w.ceiling] - kRacerHalfHeight;
        std::printf("%-26s %-44s feet up to %.2f m\n", lane.label.c_str(), w.what.c_str(), feet);
        EXPECT_LT(feet, w.limit) << lane.label << ", " << w.what;
    }
    for (const Lane& lane : lanes) EXPECT_TRUE(lane.crossed) << lane.label << " stopped at " << lane.Where();
    EXPECT_EQ(Errors(), "");
}

}  // namespace
