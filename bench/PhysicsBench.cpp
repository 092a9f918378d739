// BM_PhysicsStep: one physics step of a made-up race, three racers (a capsule body carrying five
// box tool triggers each) running over a track of 300 static boxes with 30 trigger volumes. The
// game runs 150 steps per real second, which leaves 6.67 ms per step; the counters give the time
// of one step and its share of that budget.
//
// BM_HeaviestLevelRace: the level of the main scene's list that holds the most bodies, raced by
// the built-in player with the level's own racers. Every physics step of the race is timed as the game
// runs it (the world step with its pose sync and touching pairs; the contact callbacks after it
// on their own), and every three seconds the same bodies, copied into a bare Bullet world as they
// stand, take 150 steps there side by side; that copy coasts (no racer drives it on, nothing
// wakes its pieces), so the race also records Bullet's own step inside each of the game's steps:
// the same world stepped the same way. The idle level (built, the racers waiting for the start)
// is measured the same way in the second before the release.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/common/GameTypes.h"
#include "level/LevelMatrixHolder.h"
#include "level/LevelScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BareBulletWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Input.h"
#include "pooling/ObjectPooler_Old.h"
#include "session/AutoPlayer.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/ProgressBarManager.h"

namespace {

constexpr float kStep = 1.0f / 150.0f;
constexpr double kBudgetMicroseconds = 1.0e6 / 150.0;
constexpr int kLanes = 3;
constexpr float kLaneSpacing = 4.0f;
constexpr int kTilesPerLane = 100;
constexpr float kTileLength = 2.0f;
constexpr float kTrackEnd = kTilesPerLane * kTileLength;

struct Race {
    std::unique_ptr<Engine> engine;
    std::vector<Rigidbody*> racers;
    PhysicsWorld* world = nullptr;

    Race() {
        Log::SetConsoleLevel(LogLevel::Error);
        engine = std::make_unique<Engine>();
        Scene& scene = engine->scene();
        world = &PhysicsWorld::Of(*engine);
        for (int lane = 0; lane < kLanes; ++lane) {
            float x = (lane - 1) * kLaneSpacing;
            GameObject* road = scene.CreateObject("Road" + std::to_string(lane));
            for (int i = 0; i < kTilesPerLane; ++i) {
                GameObject* tile = scene.CreateObject("Tile", road);
                tile->SetTag("ground");
                tile->transform().SetLocalPosition({x, -0.5f, i * kTileLength + 1.0f});
                tile->AddComponent<BoxCollider>()->SetSize({3.0f, 1.0f, kTileLength});
            }
            for (int i = 0; i < 10; ++i) {
                GameObject* volume = scene.CreateObject("Volume", road);
                volume->transform().SetLocalPosition({x, 1.0f, 10.0f + i * 20.0f});
                auto* box = volume->AddComponent<BoxCollider>();
                box->SetSize({3.0f, 2.0f, 2.0f});
                box->SetTrigger(true);
            }
            GameObject* racer = scene.CreateObject("Racer" + std::to_string(lane));
            racer->SetTag(lane == 0 ? "Player" : "enemy");
            racer->transform().SetLocalPosition({x, 0.95f, 1.0f});
            auto* capsule = racer->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.4f);
            capsule->SetHeight(1.8f);
            auto* body = racer->AddComponent<Rigidbody>();
            body->SetConstraints(RigidbodyConstraints::Upright());
            // Tool models hang below the body, in reach of the ground as a held tool would be.
            for (int t = 0; t < 5; ++t) {
                GameObject* tool = scene.CreateObject("Tool" + std::to_string(t), racer);
                tool->transform().SetLocalPosition({0.3f * (t - 2), -0.85f, 0.4f});
                auto* box = tool->AddComponent<BoxCollider>();
                box->SetSize({0.2f, 0.3f, 0.6f});
                box->SetTrigger(true);
            }
            racers.push_back(body);
        }
    }

    void Step() {
        for (Rigidbody* racer : racers) {
            glm::vec3 v = racer->velocity();
            racer->SetVelocity({v.x, v.y, 15.0f});  // held at speed, as the shoes do
            if (racer->position().z > kTrackEnd - 10.0f) {
                glm::vec3 p = racer->position();
                racer->transform().SetPosition({p.x, 0.95f, 1.0f});
            }
        }
        world->Step(kStep);
        world->DispatchContacts();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Race race;
    for (int i = 0; i < 150; ++i) race.Step();  // settled on the ground and running
    double micros = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        race.Step();
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_step"] = benchmark::Counter(micros, benchmark::Counter::kAvgIterations);
    state.counters["share_of_6.67ms"] =
        benchmark::Counter(micros / kBudgetMicroseconds, benchmark::Counter::kAvgIterations);
    state.counters["colliders"] = race.world->colliderCount();
}
BENCHMARK(BM_PhysicsStep);

}  // namespace

namespace {

using Micros = std::chrono::duration<double, std::micro>;

// The engine's world, with every step and dispatch timed while recording.
class TimedWorld : public PhysicsWorld {
public:
    bool recording = false;
    std::vector<double> steps;
    std::vector<double> bulletSteps;  // Bullet's own share of each step
    std::vector<double> dispatches;

    void Step(float seconds) override {
        auto start = std::chrono::steady_clock::now();
        PhysicsWorld::Step(seconds);
        if (recording) {
            steps.push_back(Micros(std::chrono::steady_clock::now() - start).count());
            bulletSteps.push_back(lastBulletStepSeconds() * 1e6);
        }
    }
    void DispatchContacts() override {
        auto start = std::chrono::steady_clock::now();
        PhysicsWorld::DispatchContacts();
        if (recording) dispatches.push_back(Micros(std::chrono::steady_clock::now() - start).count());
    }
};

struct Figures {
    double median = 0, mean = 0, p99 = 0;
};

Figures Summary(std::vector<double> samples) {
    Figures f;
    if (samples.empty()) return f;
    std::sort(samples.begin(), samples.end());
    f.median = samples[samples.size() / 2];
    f.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    for (double s : samples) f.mean += s;
    f.mean /= static_cast<double>(samples.size());
    return f;
}

void RegisterOnce() {
    static bool registered = false;
    if (!registered) RegisterGameTypes();
    registered = true;
    Log::SetConsoleEnabled(false);
}

constexpr double kFrame = 1.0 / 60.0;

// The level count (an index of the level list) whose built level holds the most bodies, found
// by building each of them.
struct Heaviest {
    int count = -1;
    int bodies = 0;
    int colliders = 0;
};

Heaviest FindHeaviest() {
    std::unique_ptr<Settings> settings = Settings::OpenInMemory();
    Settings::SetActive(settings.get());
    Heaviest heaviest;
    {
        Engine engine;
        engine.SetPhysics(std::make_unique<TimedWorld>());
        engine.LoadScene("Scenes/Main");
        engine.Frame(kFrame);
        Ref<LevelMatrixHolder> holder = LevelMatrixHolder::Instance();
        LevelManager::Instance()->playerCount = 3;
        PhysicsWorld& world = PhysicsWorld::Of(engine);
        for (size_t n = 0; holder && n < holder->levels.size(); ++n) {
            ObjectPooler_Old::I()->ResetPooler();
            ProgressBarManager::Instance()->EndGame();
            LevelManager::LevelCount = static_cast<int>(n);
            Ref<LevelScript> level = LevelManager::Instance()->SendNewLevel();
            for (int frame = 0; frame < 120 && level && !level->_levelIsDone; ++frame) engine.Frame(kFrame);
            engine.Frame(kFrame);
            if (world.bodyCount() > heaviest.bodies)
                heaviest = {static_cast<int>(n), world.bodyCount(), world.colliderCount()};
        }
    }
    Settings::SetActive(nullptr);
    LevelManager::LevelCount = 0;
    return heaviest;
}

void BM_HeaviestLevelRace(benchmark::State& state) {
    RegisterOnce();
    Heaviest heaviest = FindHeaviest();
    if (heaviest.count < 0) {
        state.SkipWithError("the main scene has no level list yet (run sidelane-author matrix build)");
        return;
    }
    Figures game, inGameBullet, dispatch, bare, idle, bareIdle;
    double raceSeconds = 0;
    int pairs = 0, touching = 0, objects = 0, dynamic = 0, awake = 0;
    for (auto _ : state) {
        std::unique_ptr<Settings> settings = Settings::OpenInMemory();
        settings->SetInt("Level", heaviest.count);
        Settings::SetActive(settings.get());
        {
            Engine engine;
            auto owned = std::make_unique<TimedWorld>();
            TimedWorld& world = *owned;
            engine.SetPhysics(std::move(owned));
            AutoPlayer player;
            engine.SetInputHandler([&] {
                Input::BeginFrame();
                player.Update(engine.scene());
                UiEvents::Process(engine.scene());
            });
            engine.LoadScene("Scenes/Main");
            // Up to the release of the racers, then the race until its result (at most 90 s).
            // The last second before the release is the idle level: built, the racers waiting.
            world.recording = true;
            for (int frame = 0; frame < 60 * 30 && !GameManager::CanPlay; ++frame) engine.Frame(kFrame);
            size_t waited = world.steps.size();
            idle = Summary(
                {world.steps.begin() + static_cast<std::ptrdiff_t>(waited - std::min<size_t>(waited, 150)),
                 world.steps.end()});
            world.steps.clear();
            world.bulletSteps.clear();
            world.dispatches.clear();
            std::vector<double> bareSteps, bareIdleSteps;
            {
                BareBulletWorld copy(world);
                for (int i = 0; i < 150; ++i) {
                    auto t0 = std::chrono::steady_clock::now();
                    copy.Step(1.0f / 150.0f);
                    bareIdleSteps.push_back(Micros(std::chrono::steady_clock::now() - t0).count());
                }
            }
            bareIdle = Summary(bareIdleSteps);
            double start = engine.clock().realtime;
            for (int frame = 0; frame < 60 * 90 && player.results().empty(); ++frame) {
                engine.Frame(kFrame);
                // Every three seconds of the race, a bare copy of the world takes 150 steps.
                if (frame % 180 == 90) {
                    BareBulletWorld copy(world);
                    objects = std::max(objects, copy.objectCount());
                    dynamic = std::max(dynamic, copy.dynamicCount());
                    awake = std::max(awake, copy.awakeDynamicCount());
                    for (int i = 0; i < 150; ++i) {
                        auto t0 = std::chrono::steady_clock::now();
                        copy.Step(1.0f / 150.0f);
                        bareSteps.push_back(Micros(std::chrono::steady_clock::now() - t0).count());
                    }
                    pairs = std::max(pairs, copy.pairCount());
                    touching = std::max(touching, copy.touchingCount());
                }
            }
            raceSeconds = engine.clock().realtime - start;
            world.recording = false;
            game = Summary(world.steps);
            inGameBullet = Summary(world.bulletSteps);
            dispatch = Summary(world.dispatches);
            bare = Summary(bareSteps);
            state.SetIterationTime(game.median / 1e6);
        }
        Settings::SetActive(nullptr);
    }
    state.counters["level_index"] = heaviest.count;
    state.counters["bodies"] = heaviest.bodies;
    state.counters["colliders"] = heaviest.colliders;
    state.counters["race_s"] = raceSeconds;
    state.counters["step_median_us"] = game.median;
    state.counters["step_mean_us"] = game.mean;
    state.counters["step_p99_us"] = game.p99;
    state.counters["dispatch_mean_us"] = dispatch.mean;
    state.counters["bare_median_us"] = bare.median;
    state.counters["bare_mean_us"] = bare.mean;
    state.counters["bare_objects"] = objects;
    state.counters["bare_pairs_max"] = pairs;
    state.counters["bare_dynamic_max"] = dynamic;
    state.counters["bare_awake_max"] = awake;
    state.counters["bare_touching_max"] = touching;
    state.counters["median_vs_bare"] = bare.median > 0 ? game.median / bare.median : 0;
    // The same world stepped the same way: Bullet's own step inside the game's, whose copy in
    // the bare world coasts without the racers' drive.
    state.counters["bullet_in_game_median_us"] = inGameBullet.median;
    state.counters["median_vs_bullet_in_game"] =
        inGameBullet.median > 0 ? game.median / inGameBullet.median : 0;
    state.counters["idle_median_us"] = idle.median;
    state.counters["idle_bare_median_us"] = bareIdle.median;
}
BENCHMARK(BM_HeaviestLevelRace)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

}  // namespace
