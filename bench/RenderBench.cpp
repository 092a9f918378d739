// One rendered frame: the main scene during a race with its HUD, and a long track of authored
// primitives, drawn by the OpenGL renderer into its 540 x 960 offscreen frame. Under Xvfb this is
// Mesa's software rasteriser, so the device's work is CPU work too: the times are wall-clock
// times of whole frames (the renderer waits for the device to finish). Without a display the
// benchmarks are skipped.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "app/common/GameTypes.h"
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

    void Frame() {
        Input::BeginFrame();
        if (script_) script_->Update(engine_->scene(), engine_->clock().unscaledTime);
        UiEvents::Process(engine_->scene());
        engine_->Frame(kFrameTime);
    }
    void SetScript(const std::string& text) { script_ = InputScript::ParseText(text, "bench input"); }

    // One frame drawn and finished on the device.
    void Draw() {
        renderer_->RenderFrame(engine_->scene());
        renderer_->Finish();
    }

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
};

void Report(benchmark::State& state, GlRenderer& renderer) {
    const RenderStats& stats = renderer.stats();
    state.counters["samples"] = renderer.samples();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshes;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["culled"] = stats.culled;
}

void RegisterTypesOnce() {
    static bool done = false;
    if (!done) RegisterGameTypes();
    done = true;
}

// The main scene eight seconds in: start tapped at four, the race under way.
void BM_MainSceneRaceFrame(benchmark::State& state) {
    std::string why;
    auto rig = RenderRig::Open(why);
    if (!rig) {
        state.SkipWithError(("no display to render on: " + why).c_str());
        return;
    }
    RegisterTypesOnce();
    rig->engine().LoadScene("Scenes/Main");
    rig->SetScript("4 press StartButton\n");
    for (int i = 0; i < 8 * 60; ++i) rig->Frame();
    for (auto _ : state) rig->Draw();
    Report(state, rig->renderer());
}
BENCHMARK(BM_MainSceneRaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    for (auto _ : state) rig->Draw();
    Report(state, rig->renderer());
}
BENCHMARK(BM_TrackFrame)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
