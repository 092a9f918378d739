#include <benchmark/benchmark.h>

#include <chrono>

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

// Building the longest level of the main scene's list with three racers. The track is laid out
// in one frame and the racers arrive in one later frame; each is timed on its own (the frames
// that only wait are not counted) and compared with one 16.7 ms frame.
void BM_BuildLongestLevel(benchmark::State& state) {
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
    int longest = 0;
    for (size_t n = 0; n < holder->levels.size(); ++n)
        if (holder->levels[n].GetLevel().size() >
            holder->levels[static_cast<size_t>(longest)].GetLevel().size())
            longest = static_cast<int>(n);
    LevelManager::Instance()->playerCount = 3;

    double generation = 0.0, setup = 0.0;
    for (auto _ : state) {
        ObjectPooler_Old::I()->ResetPooler();
        ProgressBarManager::Instance()->EndGame();
        LevelManager::LevelCount = longest;
        Ref<LevelScript> level = LevelManager::Instance()->SendNewLevel();
        double built = 0.0;
        bool generated = false;
        for (int frame = 0; frame < 120 && level && !level->_levelIsDone; ++frame) {
            auto start = std::chrono::steady_clock::now();
            engine.Frame(1.0 / 60.0);
            double micros =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            if (!generated && level && level->_levelLenght > 0) {
                generated = true;
                generation += micros;
                built += micros;
            } else if (level && level->_levelIsDone) {
                setup += micros;
                built += micros;
            }
        }
        engine.Frame(1.0 / 60.0);  // the racers' own first frame, outside the figure
        state.SetIterationTime(built / 1e6);
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["sections"] =
        static_cast<double>(holder->levels[static_cast<size_t>(longest)].GetLevel().size());
    state.counters["generation_us"] = generation / runs;
    state.counters["racer_setup_us"] = setup / runs;
    state.counters["generation_frame_ratio"] = generation / runs / kFrameMicros;
    state.counters["setup_frame_ratio"] = setup / runs / kFrameMicros;
    Settings::SetActive(nullptr);
}
BENCHMARK(BM_BuildLongestLevel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);
}  // namespace
