#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/settings/Settings.h"

class TempFolder;

// A running engine with an in-memory settings store, a data folder of its own (for the save
// file) and a log capture, advanced by a simulated clock: tests never sleep.
class TestEngine {
public:
    explicit TestEngine(double fps = 60.0);
    ~TestEngine();

    Engine& engine() { return engine_; }
    Scene& scene() { return engine_.scene(); }
    Settings& settings() { return *settings_; }
    LogCapture& log() { return log_; }
    double fps() const { return fps_; }
    double frameTime() const { return 1.0 / fps_; }

    void Frame() { engine_.Frame(frameTime()); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Runs frames until `seconds` of real time have passed.
    void RunFor(double seconds);
    // Runs frames until the predicate holds or the time runs out; returns the real time taken.
    template <class Pred>
    double RunUntil(Pred predicate, double maxSeconds = 60.0) {
        double start = engine_.clock().realtime;
        while (!predicate() && engine_.clock().realtime - start < maxSeconds) Frame();
        return engine_.clock().realtime - start;
    }
    double now() const { return engine_.clock().realtime; }
    std::filesystem::path dataFolder() const;

private:
    std::unique_ptr<Settings> settings_;
    // A data folder of its own (the save file's) unless the test has set one for several engines.
    std::unique_ptr<TempFolder> dataFolder_;
    LogCapture log_;
    Engine engine_;
    double fps_;
};

// A folder under the system temp folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The names of the entries directly inside, sorted.
    std::vector<std::string> Names() const;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// Points the resource loader at a folder (and the given extra roots, none by default) for one
// test and back afterwards.
class ResourceRoot {
public:
    explicit ResourceRoot(const std::filesystem::path& root,
                          std::vector<std::filesystem::path> extraRoots = {});
    ~ResourceRoot();

private:
    std::filesystem::path previous_;
    std::vector<std::filesystem::path> previousExtras_;
};

// The game's own Resources folder, and the tests' data searched after it (ready-made levels,
// test scenes).
std::filesystem::path GameResourceRoot();
std::filesystem::path TestResourceRoot();
