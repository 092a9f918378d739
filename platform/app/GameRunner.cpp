#include "platform/app/GameRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "platform/app/AppPause.h"
#include "platform/app/InputScript.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/WavWriterBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/StateHash.h"
#include "platform/device/Device.h"
#include "platform/device/Haptics.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "platform/net/HttpClient.h"
#include "platform/net/StatsServer.h"
#include "platform/resources/Resources.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/NotificationPlatform.h"
#include "platform/services/SocialSdk.h"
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
    ActiveSettings(const ActiveSettings&) = delete;
    ActiveSettings& operator=(const ActiveSettings&) = delete;

    Settings& get() { return *settings_; }

private:
    std::unique_ptr<Settings> settings_;
};

// Installs the audio backend for the run and puts the silent one back, whatever happens.
class ActiveAudio {
public:
    explicit ActiveAudio(std::unique_ptr<AudioBackend> backend) {
        AudioBackend::SetCurrent(std::move(backend));
    }
    ~ActiveAudio() { AudioBackend::SetCurrent(nullptr); }
    ActiveAudio(const ActiveAudio&) = delete;
    ActiveAudio& operator=(const ActiveAudio&) = delete;
};

// The file of --audio-out; else the device of a windowed run; else silence on the clock.
std::unique_ptr<AudioBackend> CreateAudio(const Options& options, bool windowed) {
    if (options.audioOut) return std::make_unique<WavWriterBackend>(*options.audioOut);
    if (windowed) return OpenAlBackend::Open();
    return nullptr;
}

// The outside services of a run: the HTTP client, the statistics server's address, the two SDK
// recorders and the notification store in the data folder. Removed again whatever happens.
class ActiveServices {
public:
    ActiveServices(const Options& options, const std::filesystem::path& dataDir) {
        AppPause::Reset();
        Device::SetDataFolder(dataDir);
        std::string address;
        try {
            address = options.statsUrl ? *options.statsUrl : StatsServer::BuildAddress();
        } catch (const std::exception& e) {
            Log::Error(std::string(e.what()) + "; nothing is sent to the statistics server");
        }
        StatsServer::SetBaseAddress(address);
        HttpClient::SetCurrent(HttpClient::CreateCurl());
        AnalyticsSdk::SetCurrent(AnalyticsSdk::CreateRecorder(dataDir / "analytics-sdk.jsonl"));
        SocialSdk::SetCurrent(SocialSdk::CreateRecorder(dataDir / "social-sdk.jsonl"));
        NotificationPlatform::SetCurrent(
            NotificationPlatform::CreateFileStore(dataDir / "notifications.json"));
    }
    ~ActiveServices() {
        if (NotificationPlatform* notifications = NotificationPlatform::Current()) notifications->Flush();
        NotificationPlatform::SetCurrent(nullptr);
        SocialSdk::SetCurrent(nullptr);
        AnalyticsSdk::SetCurrent(nullptr);
        HttpClient::SetCurrent(nullptr);
        StatsServer::SetBaseAddress({});
        Device::SetDataFolder({});
    }
    ActiveServices(const ActiveServices&) = delete;
    ActiveServices& operator=(const ActiveServices&) = delete;
};

void RunFrame(Engine& engine, double delta) {
    engine.Frame(delta);
    // The network is polled between frames: a routine waiting for an answer sees it at the end
    // of the next frame, and no frame ever waits for it.
    HttpClient::Current().Poll();
    if (NotificationPlatform* notifications = NotificationPlatform::Current()) notifications->Flush();
    AudioBackend::Current().Update(engine.clock().realtime);
    // Values a locked or failing settings file refused are tried again now and then.
    Settings::Active().RetryPending(engine.clock().realtime);
}

// A file the run writes must never be one it reads or keeps: a log over the settings store
// would wipe the player's progress before the first line. Checked before anything is opened.
void RefuseOutputsOverInputs(const Options& options, const std::filesystem::path& dataDir) {
    std::vector<std::pair<std::string, std::filesystem::path>> inputs =
        Settings::OwnFiles(dataDir / "settings.db");
    inputs.push_back({"the save file", dataDir / "Dataa.vesk"});
    if (options.input) inputs.push_back({"the --input script", *options.input});
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    if (options.logFile) outputs.push_back({"--log-file", *options.logFile});
    if (options.trace) outputs.push_back({"--trace", *options.trace});
    if (options.audioOut) outputs.push_back({"--audio-out", *options.audioOut});
    if (options.raceReport) outputs.push_back({"--race-report", *options.raceReport});
    for (const Options::Screenshot& shot : options.screenshots)
        outputs.push_back({"--screenshot", shot.file});
    for (const auto& [option, output] : outputs)
        for (const auto& [what, input] : inputs)
            if (Files::SameFile(output, input))
                throw std::invalid_argument(option + ": \"" + output.string() + "\" is " + what + " (\"" +
                                            input.string() +
                                            "\"); the run would overwrite it: choose another file");
}

// The file of --trace: the game's writer adds its lines every 0.5 s of real time, and they are
// flushed at once so that a run that ends badly still leaves them. A file that cannot be opened
// stops the run before it starts; one that fails later ends the trace, not the game.
class TraceFile {
public:
    TraceFile(const std::filesystem::path& file, GameRunner::TraceWriter writer)
        : out_(file, std::ios::out | std::ios::trunc), writer_(std::move(writer)), file_(file) {
        if (!writer_) throw std::invalid_argument("--trace: this program has nothing to trace");
        if (!out_) throw std::runtime_error("--trace: cannot write " + file.string());
    }

    void Sample(Engine& engine) {
        double now = engine.clock().realtime;
        if (failed_ || now + 1e-9 < next_) return;
        while (next_ <= now + 1e-9) next_ += kInterval;
        try {
            writer_(engine.scene(), now, out_);
            out_.flush();
            if (!out_) throw std::runtime_error("the file cannot be written");
        } catch (const std::exception& e) {
            failed_ = true;
            Log::Error("--trace: " + file_.string() + ": " + e.what() + "; the trace stops here");
        }
    }

private:
    static constexpr double kInterval = 0.5;
    std::ofstream out_;
    GameRunner::TraceWriter writer_;
    std::filesystem::path file_;
    double next_ = kInterval;
    bool failed_ = false;
};

// The file of --race-report: the game's writer is called after every frame and its lines are
// flushed at once, so a run that ends badly still leaves the races it finished. A file that cannot
// be opened stops the run before it starts; one that fails later ends the report, not the game.
class RaceReportFile {
public:
    RaceReportFile(const Options& options, const GameRunner::RaceReporter& reporter)
        : out_(*options.raceReport, std::ios::out | std::ios::trunc),
          file_(*options.raceReport),
          races_(options.races) {
        if (!reporter) throw std::invalid_argument("--race-report: this program has no races to report");
        if (!out_) throw std::runtime_error("--race-report: cannot write " + file_.string());
        step_ = reporter(options);
    }

    void AfterFrame(Scene& scene, bool runEnds) {
        if (failed_) return;
        try {
            written_ = step_(scene, out_, runEnds);
            out_.flush();
            if (!out_) throw std::runtime_error("the file cannot be written");
        } catch (const std::exception& e) {
            failed_ = true;
            Log::Error("--race-report: " + file_.string() + ": " + e.what() + "; the report stops here");
        }
    }

    // --races N: the run has what it was started for.
    bool done() const { return races_ && written_ >= *races_; }

private:
    std::ofstream out_;
    std::filesystem::path file_;
    std::optional<int> races_;
    GameRunner::RaceReportStep step_;
    int written_ = 0;
    bool failed_ = false;
};

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A headless run goes through its frames far faster than the network answers: the requests
// still in flight get frames (waiting on the network between them, not spinning) until they end,
// which their own time-out bounds, so that what they lead to (a post after an ID) still happens.
void FinishRequests(Engine& engine, double frame) {
    HttpClient& http = HttpClient::Current();
    if (http.inFlight() == 0) return;
    Log::Info("finishing " + std::to_string(http.inFlight()) + " HTTP request(s) still in flight");
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(12);
    const int waitMs = std::max(1, static_cast<int>(frame * 1000.0));
    // Two quiet frames after the last answer let a routine act on it and send what follows.
    int quietFrames = 0;
    while (quietFrames < 2 && Clock::now() < deadline) {
        http.WaitAndPoll(waitMs);
        RunFrame(engine, frame);
        quietFrames = http.inFlight() == 0 ? quietFrames + 1 : 0;
    }
}

// Frames on the real clock until the window closes, the time is up or afterFrame says the run
// is done; returns the frame count.
long RunWindowed(Engine& engine, GameDisplay& display, std::optional<double> seconds,
                 const std::function<bool()>& afterFrame) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double delta = 1.0 / 60.0;  // the first frame has no previous one to measure from
    long frames = 0;
    while (!display.closeRequested() && !(seconds && engine.clock().unscaledTime + 1e-9 >= *seconds)) {
        RunFrame(engine, delta);
        ++frames;
        if (afterFrame()) break;
        display.Pace();
        auto now = Clock::now();
        delta = std::chrono::duration<double>(now - last).count();
        last = now;
    }
    return frames;
}
}  // namespace

int GameRunner::Run(const Options& options, const std::function<void()>& registerTypes,
                    const TraceWriter& trace, const Autoplay& autoplay, const StateWatch& stateWatch,
                    const RaceReporter& raceReport) {
    if (options.help) {
        std::cout << Options::Usage();
        return 0;
    }
    try {
        if (options.resources) Resources::SetRoot(*options.resources);
        if (options.seed) Random::Seed(*options.seed);
        std::filesystem::path dataDir = DataFolder::Resolve(options.dataDir);
        DataFolder::SetCurrent(dataDir);
        RefuseOutputsOverInputs(options, dataDir);
        // The store is opened before the log file, and what it has to say goes to the log once
        // the log is open.
        std::vector<Settings::Notice> notices;
        ActiveSettings settings(Settings::OpenForGame(dataDir / "settings.db", &notices));
        const auto logNotices = [&] {
            for (const Settings::Notice& notice : notices) Log::Write(notice.level, notice.text);
            notices.clear();
        };
        try {
            if (options.logFile) Log::SetFile(*options.logFile);
        } catch (...) {
            logNotices();
            throw;
        }
        logNotices();

        ActiveServices services(options, dataDir);
        std::optional<InputScript> script;
        if (options.input) script = InputScript::Parse(*options.input);
        std::optional<TraceFile> traceFile;
        if (options.trace) traceFile.emplace(*options.trace, trace);
        if (options.autoplay && !autoplay)
            throw std::invalid_argument("--autoplay: this program has no built-in player");
        if (options.stateHash && !stateWatch)
            throw std::invalid_argument("--state-hash: this program has no state to hash");

        if (!options.headless) Haptics::SetBackend(Haptics::CreateSdlBackend());
        registerTypes();
        AutoplayStep autoplayStep;
        if (options.autoplay) autoplayStep = autoplay(options);
        StateHash hash;
        StateWatchStep watchStep;
        if (options.stateHash) watchStep = stateWatch();
        std::optional<RaceReportFile> reportFile;
        if (options.raceReport) reportFile.emplace(options, raceReport);

        // A window when there is a display, a hidden one for the screenshots of a headless run,
        // else nothing: a plain headless run touches no display and no GL.
        std::unique_ptr<GameDisplay> display = GameDisplay::Open(options);
        bool windowed = display && display->windowed();

        // Every run starts with the authored volumes: mute switches are not kept between runs.
        AudioMixer::ResetMain();
        ActiveAudio audio(CreateAudio(options, windowed));
        Engine engine;
        engine.SetInputHandler([&] {
            Input::BeginFrame();
            if (display) display->PumpInput(engine.scene());
            if (script) script->Update(engine.scene(), engine.clock().unscaledTime);
            if (autoplayStep) autoplayStep(engine.scene());
            UiEvents::Process(engine.scene());
            // Once a frame, after its physics steps: where the racers have got to.
            if (traceFile) traceFile->Sample(engine);
        });
        if (display) engine.SetRenderHandler([&] { display->Render(engine.scene(), engine.clock()); });
        if (options.scene.empty())
            engine.LoadScene(0);
        else if (IsNumber(options.scene))
            engine.LoadScene(std::stoi(options.scene));
        else
            engine.LoadScene(options.scene);
        Log::Info("scene \"" + engine.scenePath() + "\" loaded");
        AudioBackend::Current().Update(engine.clock().realtime);  // what the scene's start plays

        // True when the run has what --races asked for.
        const auto afterFrame = [&] {
            if (watchStep) Scene::Guarded("--state-hash", [&] { watchStep(engine.scene(), hash, false); });
            if (!reportFile) return false;
            reportFile->AfterFrame(engine.scene(), false);
            return reportFile->done();
        };
        int status = 0;
        if (windowed) {
            long frames = RunWindowed(engine, *display, options.seconds, afterFrame);
            Log::Info("stopped after " + std::to_string(frames) + " frames (" +
                      std::to_string(engine.clock().unscaledTime) + " s)");
        } else {
            // Screenshots of a headless run end it after the last one, unless told otherwise.
            double seconds = options.seconds.value_or(display ? display->lastScreenshotTime() : 60.0);
            double frame = 1.0 / options.fps;
            long frames = static_cast<long>(std::ceil(seconds * options.fps - 1e-9));
            if (display) frames = std::max(frames, 1L);
            long run = 0;
            while (run < frames) {
                RunFrame(engine, frame);
                ++run;
                if (afterFrame()) break;
            }
            Log::Info("stopped after " + std::to_string(run) + " frames (" +
                      std::to_string(run == frames ? seconds : static_cast<double>(run) * frame) + " s)");
            FinishRequests(engine, frame);
        }
        if (reportFile) reportFile->AfterFrame(engine.scene(), true);
        if (watchStep) {
            Scene::Guarded("--state-hash", [&] { watchStep(engine.scene(), hash, true); });
            std::cout << "state hash: " << hash.Hex() << std::endl;
        }
        // Quitting sends the app to the background first, as a phone does.
        AppPause::Set(engine.scene(), true);
        AudioBackend::Current().Finish();
        settings.get().Flush();
        if (display)
            for (const Options::Screenshot& shot : display->pendingScreenshots()) {
                Log::Error("screenshot " + shot.file.string() + " at " + std::to_string(shot.at) +
                           " s was not taken: the run ended at " +
                           std::to_string(engine.clock().unscaledTime) + " s");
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
