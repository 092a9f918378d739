#include "platform/app/GameRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>

#include "platform/app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/device/Haptics.h"
#include "platform/io/DataFolder.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Input.h"
#include "platform/window/GameDisplay.h"

namespace {
// Installs the settings store for the run and removes it again, whatever happens.
class ActiveSettings {
public:
    explicit ActiveSettings(std::unique_ptr<Settings> settings) : settings_(std::move(settings)) {
        Settings::SetActive(settings_.get());
    }
    ~ActiveSettings() { Settings::SetActive(nullptr); }

private:
    std::unique_ptr<Settings> settings_;
};

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Frames on the real clock until the window closes or the time is up; returns the frame count.
long RunWindowed(Engine& engine, GameDisplay& display, std::optional<double> seconds) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double delta = 1.0 / 60.0;  // the first frame has no previous one to measure from
    long frames = 0;
    while (!display.closeRequested() && !(seconds && engine.clock().unscaledTime + 1e-9 >= *seconds)) {
        engine.Frame(delta);
        ++frames;
        display.Pace();
        auto now = Clock::now();
        delta = std::chrono::duration<double>(now - last).count();
        last = now;
    }
    return frames;
}
}  // namespace

int GameRunner::Run(const Options& options, const std::function<void()>& registerTypes) {
    if (options.help) {
        std::cout << Options::Usage();
        return 0;
    }
    try {
        if (options.logFile) Log::SetFile(*options.logFile);
        if (options.resources) Resources::SetRoot(*options.resources);
        if (options.seed) Random::Seed(*options.seed);
        std::filesystem::path dataDir = DataFolder::Resolve(options.dataDir);
        ActiveSettings settings(Settings::Open(dataDir / "settings.db"));

        std::optional<InputScript> script;
        if (options.input) script = InputScript::Parse(*options.input);

        if (!options.headless) Haptics::SetBackend(Haptics::CreateSdlBackend());
        registerTypes();

        // A window when there is a display, a hidden one for the screenshots of a headless run,
        // else nothing: a plain headless run touches no display and no GL.
        std::unique_ptr<GameDisplay> display = GameDisplay::Open(options);
        bool windowed = display && display->windowed();

        Engine engine;
        engine.SetInputHandler([&] {
            Input::BeginFrame();
            if (display) display->PumpInput(engine.scene());
            if (script) script->Update(engine.scene(), engine.clock().unscaledTime);
            UiEvents::Process(engine.scene());
        });
        if (display) engine.SetRenderHandler([&] { display->Render(engine.scene(), engine.clock()); });
        if (options.scene.empty())
            engine.LoadScene(0);
        else if (IsNumber(options.scene))
            engine.LoadScene(std::stoi(options.scene));
        else
            engine.LoadScene(options.scene);
        Log::Info("scene \"" + engine.scenePath() + "\" loaded");

        int status = 0;
        if (windowed) {
            long frames = RunWindowed(engine, *display, options.seconds);
            Log::Info("stopped after " + std::to_string(frames) + " frames (" + std::to_string(engine.clock().unscaledTime) + " s)");
        } else {
            // Screenshots of a headless run end it after the last one, unless told otherwise.
            double seconds = options.seconds.value_or(display ? display->lastScreenshotTime() : 60.0);
            double frame = 1.0 / options.fps;
            long frames = static_cast<long>(std::ceil(seconds * options.fps - 1e-9));
            if (display) frames = std::max(frames, 1L);
            for (long i = 0; i < frames; ++i) engine.Frame(frame);
            Log::Info("stopped after " + std::to_string(frames) + " frames (" + std::to_string(seconds) + " s)");
        }
        if (display)
            for (const Options::Screenshot& shot : display->pendingScreenshots()) {
                Log::Error("screenshot " + shot.file.string() + " at " + std::to_string(shot.at) +
                           " s was not taken: the run ended at " + std::to_string(engine.clock().unscaledTime) + " s");
                status = 1;
            }
        Log::CloseFile();
        return status;
    } catch (const std::exception& e) {
        Log::Error(e.what());
        Log::CloseFile();
        return 1;
    }
}
