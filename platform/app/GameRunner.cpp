#include "platform/app/GameRunner.h"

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

        if (!options.headless) {
            Log::Info("this build has no window yet: running headless");
            Haptics::SetBackend(Haptics::CreateSdlBackend());
        }
        registerTypes();

        Engine engine;
        engine.SetInputHandler([&] {
            Input::BeginFrame();
            if (script) script->Update(engine.scene(), engine.clock().unscaledTime);
            UiEvents::Process(engine.scene());
        });
        if (options.scene.empty())
            engine.LoadScene(0);
        else if (IsNumber(options.scene))
            engine.LoadScene(std::stoi(options.scene));
        else
            engine.LoadScene(options.scene);
        Log::Info("scene \"" + engine.scenePath() + "\" loaded");

        double seconds = options.seconds.value_or(60.0);
        double frame = 1.0 / options.fps;
        long frames = static_cast<long>(std::ceil(seconds * options.fps - 1e-9));
        for (long i = 0; i < frames; ++i) engine.Frame(frame);
        Log::Info("stopped after " + std::to_string(frames) + " frames (" + std::to_string(seconds) + " s)");
        Log::CloseFile();
        return 0;
    } catch (const std::exception& e) {
        Log::Error(e.what());
        Log::CloseFile();
        return 1;
    }
}
