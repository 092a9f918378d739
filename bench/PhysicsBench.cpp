// One physics step of a race: three racers (a capsule body carrying five box tool triggers each)
// running over a track of 300 static boxes with 30 trigger volumes. The game runs 150 steps per
// real second, which leaves 6.67 ms per step; the counters give the time of one step and its
// share of that budget.

#include <benchmark/benchmark.h>

#include <chrono>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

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
                tile->AddComponent<BoxCollider>()->size = {3.0f, 1.0f, kTileLength};
            }
            for (int i = 0; i < 10; ++i) {
                GameObject* volume = scene.CreateObject("Volume", road);
                volume->transform().SetLocalPosition({x, 1.0f, 10.0f + i * 20.0f});
                auto* box = volume->AddComponent<BoxCollider>();
                box->size = {3.0f, 2.0f, 2.0f};
                box->isTrigger = true;
            }
            GameObject* racer = scene.CreateObject("Racer" + std::to_string(lane));
            racer->SetTag(lane == 0 ? "Player" : "enemy");
            racer->transform().SetLocalPosition({x, 0.95f, 1.0f});
            auto* capsule = racer->AddComponent<CapsuleCollider>();
            capsule->radius = 0.4f;
            capsule->height = 1.8f;
            auto* body = racer->AddComponent<Rigidbody>();
            body->constraints.freezeRotationX = body->constraints.freezeRotationY =
                body->constraints.freezeRotationZ = true;
            // Tool models hang below the body, in reach of the ground as a held tool would be.
            for (int t = 0; t < 5; ++t) {
                GameObject* tool = scene.CreateObject("Tool" + std::to_string(t), racer);
                tool->transform().SetLocalPosition({0.3f * (t - 2), -0.85f, 0.4f});
                auto* box = tool->AddComponent<BoxCollider>();
                box->size = {0.2f, 0.3f, 0.6f};
                box->isTrigger = true;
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
