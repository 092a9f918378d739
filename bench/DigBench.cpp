// One dig frame on a slab of ground: the brush built at its new place, the blocks under it clipped,
// the edge mesh merged, the collider brought up to date in the physics world and the brush drawn
// into the mask (on the CPU, as in every headless run). The brush is the dig sections' one
// (2.6 m across, twelve points) on their blocks of 1 m, moving 0.1 m a frame along the middle of
// the slab through solid ground; at the far side the slab is built again, outside the timing.
//
// DigFrame/10x10 and /40x10 use the collider in parts (one a block, only changed blocks are built
// again); DigFrameWholeMeshCollider/10x10 the same frame with the collider built again from the
// whole mesh as one tree. Reported: median and 99th percentile of the frame, in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "digging/DestructibleTrunk.h"
#include "digging/DestructibleTrunkFaceRenderer.h"
#include "digging/RuntimeCircleClipper.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"

namespace {

constexpr float kBlock = 1.0f;
constexpr float kStepPerFrame = 0.1f;
constexpr float kBrushDiameter = 2.6f;
constexpr int kBrushSegments = 12;

struct Dig {
    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
    GameObject* anchor = nullptr;
    RuntimeCircleClipper* brush = nullptr;
    DestructibleTrunk* trunk = nullptr;
    int columns, rows;
    bool parts;
    float x = 0.0f;

    Dig(int columns, int rows, bool parts) : columns(columns), rows(rows), parts(parts) {
        Log::SetConsoleLevel(LogLevel::Error);
        engine = std::make_unique<Engine>();
        world = &PhysicsWorld::Of(*engine);
        Scene& scene = engine->scene();
        anchor = scene.CreateObject("Anchor");
        GameObject* layer = scene.CreateObject("DigLayer");
        layer->SetActive(false);
        brush = layer->AddComponent<RuntimeCircleClipper>();
        brush->diameter = kBrushDiameter;
        brush->segmentCount = kBrushSegments;
        brush->Anchor = anchor;
        brush->AnchorChild = scene.CreateObject("AnchorChild", layer);
        layer->SetActive(true);
        NewTrunk();
    }

    void NewTrunk() {
        if (trunk) {
            Destroy(trunk->gameObject());
            engine->Frame(1.0 / 60.0);
        }
        GameObject* object = engine->scene().CreateObject("Trunk");
        object->SetActive(false);
        auto* face = object->AddComponent<DestructibleTrunkFaceRenderer>();
        face->brushMaterial = std::make_shared<Material>("MaskBrush");
        trunk = object->AddComponent<DestructibleTrunk>();
        trunk->faceMaterial = std::make_shared<Material>("LitMasked");
        trunk->edgeMaterial = std::make_shared<Material>("Lit");
        trunk->blockSize = kBlock;
        trunk->resolutionX = columns;
        trunk->resolutionY = rows;
        trunk->depth = 3.0f;
        object->SetActive(true);
        trunk->collider->SetBuildByParts(parts);
        brush->DestructibleMyTrunk = trunk;
        brush->DestructibleMyTrunks = {trunk};
        world->SyncTransforms();
        x = 0.0f;
    }

    // One frame; returns its time in microseconds.
    double Frame() {
        if (x > columns * kBlock) NewTrunk();
        anchor->transform().SetPosition({x, rows * kBlock * 0.5f, 0.0f});
        x += kStepPerFrame;
        auto start = std::chrono::steady_clock::now();
        brush->UpdateTouch();
        world->SyncTransforms();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
};

void Report(benchmark::State& state, std::vector<double>& frames) {
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames[frames.size() / 2];
    state.counters["p99_us"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
}

void Run(benchmark::State& state, int columns, int rows, bool parts) {
    Dig dig(columns, rows, parts);
    for (int i = 0; i < 20; ++i) dig.Frame();
    std::vector<double> frames;
    for (auto _ : state) frames.push_back(dig.Frame());
    Report(state, frames);
}

void DigFrame(benchmark::State& state, int columns, int rows) {
    Run(state, columns, rows, true);
}

void DigFrameWholeMeshCollider(benchmark::State& state, int columns, int rows) {
    Run(state, columns, rows, false);
}

BENCHMARK_CAPTURE(DigFrame, 10x10, 10, 10)->MinTime(1.0);
BENCHMARK_CAPTURE(DigFrame, 40x10, 40, 10)->MinTime(1.0);
BENCHMARK_CAPTURE(DigFrameWholeMeshCollider, 10x10, 10, 10)->MinTime(1.0);

}  // namespace
