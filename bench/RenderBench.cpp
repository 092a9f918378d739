// Rendered frames: the main scene during a race with its HUD (on the first level, the longest of
// the list and the longest in the city theme, whose scenery is the most to draw), a flight of the
// camera over the longest level, and a long track of authored primitives, drawn by the OpenGL
// renderer into its 540 x 960 offscreen frame. Under Xvfb this is Mesa's software rasteriser, so
// the device's work is CPU work too: the times are wall-clock times of whole frames (the renderer
// waits for the device to finish), and cpu_ms is the processor time of all the process's threads
// per frame, which a busy machine disturbs less. Without a display the benchmarks are skipped.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/common/GameTypes.h"
#include "level/LevelMatrixHolder.h"
#include "level/LevelScript.h"
#include "platform/app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiRenderer.h"
#include "platform/window/Window.h"
#include "session/LevelManager.h"

namespace {
constexpr double kFrameTime = 1.0 / 60.0;

// A hidden window's context, the renderer on it with the HUD pass, and an engine with a
// throw-away settings store.
class RenderRig {
public:
    static std::unique_ptr<RenderRig> Open(std::string& why) {
        try {
            return std::unique_ptr<RenderRig>(new RenderRig());
        } catch (const std::exception& e) {
            why = e.what();
            return nullptr;
        }
    }
    ~RenderRig() {
        engine_.reset();
        ui_.reset();
        active_.reset();
        renderer_.reset();
        window_.reset();
        Settings::SetActive(nullptr);
    }

    Engine& engine() { return *engine_; }
    GlRenderer& renderer() { return *renderer_; }
    Settings& settings() { return *settings_; }

    void Frame() {
        Input::BeginFrame();
        if (script_) script_->Update(engine_->scene(), engine_->clock().unscaledTime);
        UiEvents::Process(engine_->scene());
        engine_->Frame(kFrameTime);
    }
    void SetScript(const std::string& text) { script_ = InputScript::ParseText(text, "bench input"); }

    // One frame drawn and finished on the device; how long the commands took to give, and how
    // long the device then needed to finish them, are summed apart.
    void Draw() {
        auto start = std::chrono::steady_clock::now();
        renderer_->RenderFrame(engine_->scene());
        auto given = std::chrono::steady_clock::now();
        renderer_->Finish();
        submitSeconds_ += std::chrono::duration<double>(given - start).count();
        finishSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - given).count();
    }
    double submitSeconds() const { return submitSeconds_; }
    double finishSeconds() const { return finishSeconds_; }

private:
    RenderRig() : settings_(Settings::OpenInMemory()) {
        Settings::SetActive(settings_.get());
        Log::SetConsoleLevel(LogLevel::Error);
        WindowOptions options;
        options.hidden = true;
        window_ = std::make_unique<Window>(options);
        renderer_ = std::make_unique<GlRenderer>();
        renderer_->SetOutputSize({540, 960});
        active_ = std::make_unique<ActiveRenderer>(*renderer_);
        ui_ = std::make_unique<UiRenderer>();
        UiRenderer* ui = ui_.get();
        renderer_->AddOverlayPass([ui](OverlayContext& context, Scene& scene) { ui->Draw(context, scene); });
        engine_ = std::make_unique<Engine>();
    }

    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<ActiveRenderer> active_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<Engine> engine_;
    std::optional<InputScript> script_;
    double submitSeconds_ = 0.0;
    double finishSeconds_ = 0.0;
};

// Processor time of every thread of the process: the rasteriser's threads do most of the work.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sums of the frames' counts, reported per frame: submit_ms is the main thread's time giving a
// frame's commands, finish_ms the wait for the rasteriser's threads after it.
class FrameCounts {
public:
    explicit FrameCounts(const RenderRig& rig)
        : rig_(rig), cpu_(ProcessCpuSeconds()), submit_(rig.submitSeconds()), finish_(rig.finishSeconds()) {}
    void Add(const RenderStats& stats) {
        ++frames_;
        drawCalls_ += stats.drawCalls;
        meshes_ += stats.meshes;
        culled_ += stats.culled;
        triangles_ += static_cast<double>(stats.triangles);
        maxDrawCalls_ = std::max(maxDrawCalls_, stats.drawCalls);
        maxTriangles_ = std::max(maxTriangles_, static_cast<double>(stats.triangles));
    }
    void Report(benchmark::State& state, GlRenderer& renderer) const {
        double n = std::max(frames_, 1.0);
        state.counters["samples"] = renderer.samples();
        state.counters["submit_ms"] = (rig_.submitSeconds() - submit_) * 1e3 / n;
        state.counters["finish_ms"] = (rig_.finishSeconds() - finish_) * 1e3 / n;
        double cpuSeconds = ProcessCpuSeconds() - cpu_;
        state.counters["drawCalls"] = drawCalls_ / n;
        state.counters["meshes"] = meshes_ / n;
        state.counters["triangles"] = triangles_ / n;
        state.counters["culled"] = culled_ / n;
        state.counters["cpu_ms"] = cpuSeconds * 1e3 / n;
        if (frames_ > 1) {
            state.counters["maxDrawCalls"] = maxDrawCalls_;
            state.counters["maxTriangles"] = maxTriangles_;
        }
    }

private:
    const RenderRig& rig_;
    double cpu_, submit_, finish_;
    double frames_ = 0.0;
    double drawCalls_ = 0.0, meshes_ = 0.0, culled_ = 0.0, triangles_ = 0.0;
    int maxDrawCalls_ = 0;
    double maxTriangles_ = 0.0;
};

void RegisterTypesOnce() {
    static bool done = false;
    if (!done) RegisterGameTypes();
    done = true;
}

// The plain level of the list with the most sections (the most to draw) among the counts that
// pass, -1 when none does. Every fifth count builds a bonus level instead.
template <class Pass>
int LongestLevelCount(Pass pass) {
    Ref<LevelMatrixHolder> holder = LevelMatrixHolder::Instance();
    if (!holder) return -1;
    int longest = -1;
    size_t sections = 0;
    for (size_t n = 0; n < holder->levels.size(); ++n) {
        if ((n + 1) % 5 == 0 || !pass(static_cast<int>(n))) continue;
        size_t count = holder->levels[n].GetLevel().size();
        if (longest < 0 || count > sections) {
            longest = static_cast<int>(n);
            sections = count;
        }
    }
    return longest;
}

// The theme a level count is drawn in: four counts in a row share one, as the level does it.
int ThemeIndexOf(int levelCount) {
    return static_cast<int>(static_cast<float>(levelCount) * 0.25f) % 4;
}

// The theme with the most scenery beside the track: its city blocks are the most renderers.
int HeaviestThemeIndex() {
    Ref<LevelManager> manager = LevelManager::Instance();
    if (!manager) return -1;
    for (size_t i = 0; i < manager->levelThemePool.size(); ++i)
        if (manager->levelThemePool[i].name == "NightCity") return static_cast<int>(i);
    return -1;
}

enum class Level { First, Longest, LongestOfHeaviestTheme };

// The main scene on the chosen level, eight seconds in: start tapped at four, the race under
// way. Returns the level count, or -1 (state skipped) when there is nothing to race on.
int StartRace(RenderRig& rig, benchmark::State& state, Level which) {
    RegisterTypesOnce();
    // The list is part of the main scene: a first load finds the level, the second plays it.
    rig.engine().LoadScene("Scenes/Main");
    int level = 0;
    if (which == Level::Longest) level = LongestLevelCount([](int) { return true; });
    if (which == Level::LongestOfHeaviestTheme) {
        int theme = HeaviestThemeIndex();
        level = theme < 0 ? -1 : LongestLevelCount([theme](int n) { return ThemeIndexOf(n) == theme; });
    }
    if (level < 0) {
        state.SkipWithError(
            "the main scene has no level list or no city theme (run sidelane-author matrix build)");
        return -1;
    }
    rig.settings().SetInt("Level", level);
    rig.engine().LoadScene("Scenes/Main");
    rig.SetScript("4 press StartButton\n");
    for (int i = 0; i < 8 * 60; ++i) rig.Frame();
    // A race's frames meet the renderer warm: its still meshes merged, its shaders built.
    for (int i = 0; i < 30; ++i) rig.Draw();
    return level;
}

// Argument 0: the first level (a new player's), 1: the longest of the list, 2: the longest in
// the city theme.
// The benchmark's loop for a still camera: one drawn frame per iteration, with its counts.
void DrawFrames(benchmark::State& state, RenderRig& rig) {
    FrameCounts counts(rig);
    for (auto _ : state) {
        rig.Draw();
        counts.Add(rig.renderer().stats());
    }
    counts.Report(state, rig.renderer());
}

void BM_MainSceneRaceFrame(benchmark::State& state) {
    std::string why;
    auto rig = RenderRig::Open(why);
    if (!rig) {
        state.SkipWithError(("no display to render on: " + why).c_str());
        return;
    }
    const Level which[] = {Level::First, Level::Longest, Level::LongestOfHeaviestTheme};
    int level = StartRace(*rig, state, which[state.range(0)]);
    if (level < 0) return;
    DrawFrames(state, *rig);
    state.counters["level"] = level;
    state.counters["theme"] = ThemeIndexOf(level);
}
BENCHMARK(BM_MainSceneRaceFrame)
    ->ArgName("level")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The race camera carried from the start of the longest level to its end, one frame every
// metre, with the racers and everything else where they are eight seconds in: every stretch of
// the level is drawn once per pass.
void BM_LevelFlythrough(benchmark::State& state) {
    std::string why;
    auto rig = RenderRig::Open(why);
    if (!rig) {
        state.SkipWithError(("no display to render on: " + why).c_str());
        return;
    }
    int level = StartRace(*rig, state, Level::Longest);
    if (level < 0) return;
    LevelScript* script = LevelManager::_currentLevel.get();
    Camera* camera = Camera::MainIn(rig->engine().scene());
    if (!script || !script->_start || !script->levelEnd || !script->playerChar || !camera) {
        state.SkipWithError("the level has no start, end, player or camera to fly along");
        return;
    }
    Transform& eye = camera->transform();
    const glm::vec3 racePosition = eye.position();
    // How far the camera trails the player: kept over the whole flight.
    const float trail = racePosition.z - script->playerChar->transform().position().z;
    const float from = script->_start->transform().position().z;
    const float to = script->levelEnd->transform().position().z;
    const int steps = std::max(1, static_cast<int>(std::abs(to - from)));
    int step = 0;
    FrameCounts counts(*rig);
    for (auto _ : state) {
        float z = from + (to - from) * static_cast<float>(step) / static_cast<float>(steps);
        // The camera keeps its height, lane and angle from the race; only its run moves.
        eye.SetPosition({racePosition.x, racePosition.y, z + trail});
        step = (step + 1) % (steps + 1);
        rig->Draw();
        counts.Add(rig->renderer().stats());
    }
    counts.Report(state, rig->renderer());
    state.counters["level"] = level;
    state.counters["metres"] = steps;
}
BENCHMARK(BM_LevelFlythrough)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A track of n lanes' worth of primitives in front of the camera, with sky, fog and light.
void BM_TrackFrame(benchmark::State& state) {
    std::string why;
    auto rig = RenderRig::Open(why);
    if (!rig) {
        state.SkipWithError(("no display to render on: " + why).c_str());
        return;
    }
    Scene& scene = rig->engine().scene();
    GameObject* eye = scene.CreateObject("Eye");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition({0, 6.75f, -3.5f});
    eye->transform().SetEulerAngles({25, 0, 0});
    eye->AddComponent<Camera>()->fieldOfView = 55;
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    scene.CreateObject("Settings")->AddComponent<RenderSettings>();
    auto ground = std::make_shared<Material>("Lit");
    auto log = std::make_shared<Material>("Lit");
    log->SetColor({0.72f, 0.47f, 0.25f, 1});
    const char* shapes[] = {"box", "cylinder", "sphere", "wedge", "capsule"};
    int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject* piece = scene.CreateObject("Piece");
        piece->transform().SetPosition(
            {(i % 2) ? 1.5f : -1.5f, 0.5f, 2.0f + static_cast<float>(i / 2) * 1.5f});
        auto* renderer = piece->AddComponent<MeshRenderer>();
        renderer->mesh = Primitives::Shared(shapes[i % 5]);
        renderer->sharedMaterial = (i % 3) ? log : ground;
    }
    rig->Frame();
    DrawFrames(state, *rig);
}
BENCHMARK(BM_TrackFrame)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
