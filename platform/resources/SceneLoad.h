#pragma once

#include <memory>
#include <string>

// A scene loading in the background (Engine::LoadSceneAsync). Its progress runs from 0 towards
// 0.9 while its files are read; 0.9 means read and waiting for activation. Once activation is
// allowed, the scene replaces the running one at the end of that frame and progress is 1.
class SceneLoad {
public:
    explicit SceneLoad(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = false;

    static constexpr float kReady = 0.9f;

    // For the loader, on the main thread: how far the reading has got, 0..1, shown as 0..0.9.
    void SetReadFraction(float fraction);
    bool isRead() const { return progress_ >= kReady; }
    void MarkDone() {
        done_ = true;
        progress_ = 1.0f;
    }

private:
    std::string path_;
    float progress_ = 0.0f;
    bool done_ = false;
};

// Reads the files of background loads. The engine hands it each new load and polls it once a
// frame on the main thread, where it moves the loads' progress on.
class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    virtual void Begin(const std::shared_ptr<SceneLoad>& load) = 0;
    virtual void Poll() = 0;

    // Reads and parses the scene's file and every template file it names, directly or through
    // another, a slice each frame, into the resource cache; the objects are built at activation.
    static std::unique_ptr<SceneLoader> CreateBackground();
};
