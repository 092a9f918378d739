#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/common/GameTypes.h"
#include "level/LevelMatrixHolder.h"
#include "level/LevelScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/settings/Settings.h"
#include "pooling/ObjectPooler_Old.h"
#include "session/LevelManager.h"
#include "session/ProgressBarManager.h"

namespace {
constexpr double kFrameMicros = 1e6 / 60.0;
constexpr int kSurveyRuns = 3;

struct BuildTime {
    double generation = 0.0;  // the frame that lays out the track and copies it into the lanes
    double setup = 0.0;       // the frame in which the racers arrive
    double teardown = 0.0;    // the frame that destroys the level before (not part of the build)
    double total() const { return generation + setup; }
};

// Builds one level of the list as the game does at that level count, with the main scene's
// racer count, and times the two frames that do the work (the frames that only wait are not
// counted).
BuildTime BuildLevel(Engine& engine, int levelCount) {
    BuildTime time;
    ObjectPooler_Old::I()->ResetPooler();
    ProgressBarManager::Instance()->EndGame();
    // In the game the old level goes at the end of the frame that ends it, before the new one
    // is laid out: its teardown is timed on its own.
    if (Ref<LevelScript> old = LevelManager::_currentLevel) {
        Destroy(old->gameObject());
        auto start = std::chrono::steady_clock::now();
        engine.Frame(1.0 / 60.0);
        time.teardown =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    LevelManager::LevelCount = levelCount;
    Ref<LevelScript> level = LevelManager::Instance()->SendNewLevel();
    bool generated = false;
    for (int frame = 0; frame < 120 && level && !level->_levelIsDone; ++frame) {
        auto start = std::chrono::steady_clock::now();
        engine.Frame(1.0 / 60.0);
        double micros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (!generated && level && level->_levelLenght > 0) {
            generated = true;
            time.generation = micros;
        } else if (level && level->_levelIsDone) {
            time.setup = micros;
        }
    }
    engine.Frame(1.0 / 60.0);  // the racers' own first frame, outside the figure
    return time;
}

// Every level of the main scene's list is built a few times and the one with the slowest
// build is benchmarked; every level's figure is printed, since the budget holds for each.
void BM_BuildHeaviestLevel(benchmark::State& state) {
    static bool registered = false;
    if (!registered) RegisterGameTypes();
    registered = true;
    Log::SetConsoleEnabled(false);
    std::unique_ptr<Settings> settings = Settings::OpenInMemory();
    Settings::SetActive(settings.get());
    Engine engine;
    engine.LoadScene("Scenes/Main");
    engine.Frame(1.0 / 60.0);
    Ref<LevelMatrixHolder> holder = LevelMatrixHolder::Instance();
    if (!holder || holder->levels.empty()) {
        state.SkipWithError("the main scene has no level list yet (run sidelane-author matrix build)");
        Settings::SetActive(nullptr);
        return;
    }

    const int levelCount = static_cast<int>(holder->levels.size());
    std::vector<BuildTime> survey(static_cast<size_t>(levelCount));
    for (int n = 0; n < levelCount; ++n) {
        std::vector<BuildTime> runs;
        for (int run = 0; run < kSurveyRuns; ++run) runs.push_back(BuildLevel(engine, n));
        std::sort(runs.begin(), runs.end(),
                  [](const BuildTime& a, const BuildTime& b) { return a.total() < b.total(); });
        // The fastest run: the machine's other load only ever adds time.
        survey[static_cast<size_t>(n)] = runs.front();
    }
    std::vector<int> order(static_cast<size_t>(levelCount));
    for (int n = 0; n < levelCount; ++n) order[static_cast<size_t>(n)] = n;
    std::sort(order.begin(), order.end(), [&survey](int a, int b) {
        return survey[static_cast<size_t>(a)].total() > survey[static_cast<size_t>(b)].total();
    });
    const int heaviest = order.front();
    std::fprintf(stderr, "levels of the list, slowest first (fastest of %d builds each):\n", kSurveyRuns);
    for (int n : order) {
        const BuildTime& t = survey[static_cast<size_t>(n)];
        std::fprintf(stderr, "  level %2d: %7.0f us (generation %7.0f us, racer set-up %6.0f us)\n", n,
                     t.total(), t.generation, t.setup);
    }

    BuildTime sum;
    for (auto _ : state) {
        BuildTime t = BuildLevel(engine, heaviest);
        sum.generation += t.generation;
        sum.setup += t.setup;
        sum.teardown += t.teardown;
        state.SetIterationTime(t.total() / 1e6);
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["level"] = heaviest;
    state.counters["sections"] =
        static_cast<double>(holder->levels[static_cast<size_t>(heaviest)].GetLevel().size());
    state.counters["generation_us"] = sum.generation / runs;
    state.counters["racer_setup_us"] = sum.setup / runs;
    state.counters["teardown_us"] = sum.teardown / runs;
    state.counters["frame_ratio"] = sum.total() / runs / kFrameMicros;
    Settings::SetActive(nullptr);
}
BENCHMARK(BM_BuildHeaviestLevel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);
}  // namespace
