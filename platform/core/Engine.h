#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

class TweenManager;
class SceneLoad;
class SceneLoader;

// A physics world plugs in here; without one the physics step only runs the step hooks.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    virtual void Step(float seconds) = 0;
    // Trigger and collision callbacks collected during the step, fired after it.
    virtual void DispatchContacts() = 0;
};

// Owns the scene, the clocks, the routines and the tweens, and runs one frame in a fixed order:
//   1. the physics steps that are due: step hooks, world step, contact callbacks, physics tweens;
//   2. input;
//   3. Start of new components, frame hooks, routines, normal and real-time tweens and
//      delayed calls, late frame hooks;
//   4. rendering (skipped headless);
//   5. routines waiting for the end of the frame;
//   6. deferred destruction, background scene loads moved on, then a requested scene load.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    Scene& scene() { return *scene_; }
    RoutineScheduler& routines() { return *routines_; }
    TweenManager& tweens() { return *tweens_; }
    FrameClock& clock() { return clock_; }
    const FrameClock& clock() const { return clock_; }

    // Runs one frame; realDelta is the real time since the previous one (simulated when headless).
    void Frame(double realDelta);
    // Runs frames of 1/fps seconds until `seconds` of real time have passed.
    void RunFor(double seconds, double fps = 60.0);

    // An owned backend lives until it is replaced or the engine goes, after the scene is cleared.
    void SetPhysics(std::unique_ptr<PhysicsBackend> physics);
    // A borrowed one stays the caller's; an owned backend set before stays alive but idle.
    void SetPhysics(PhysicsBackend* physics) { physics_ = physics; }
    PhysicsBackend* physics() const { return physics_; }
    void SetInputHandler(std::function<void()> handler) { input_ = std::move(handler); }
    void SetRenderHandler(std::function<void()> handler) { render_ = std::move(handler); }
    // The most physics steps one frame may run; the rest of a long frame is dropped.
    void SetMaxPhysicsStepsPerFrame(int steps) { maxPhysicsSteps_ = steps; }
    long physicsStepCount() const { return physicsSteps_; }

    // Scene loading: by path ("Scenes/Main") or by index in the build list. A request made
    // during a frame takes effect at its end. A scene that fails to load leaves the running one
    // as it was: the LoadError is thrown outside a frame and logged for a request from a frame.
    void LoadScene(const std::string& path);
    void LoadScene(int buildIndex);
    static std::vector<std::string> BuildScenes();  // throws when the build list is unreadable
    // Background loading: the scene's files are read while frames go on; it replaces the running
    // scene at the end of a frame once it is read and its activation is allowed. A build index
    // outside the list throws at once.
    std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& path);
    // The reader of background loads (SceneLoader::CreateBackground unless replaced).
    void SetSceneLoader(std::unique_ptr<SceneLoader> loader);
    const std::string& scenePath() const { return scenePath_; }
    bool inFrame() const { return inFrame_; }

private:
    void PhysicsSteps();
    void LoadSceneNow(const std::string& path);
    void PollSceneLoads();

    FrameClock clock_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PhysicsBackend> ownedPhysics_;
    PhysicsBackend* physics_ = nullptr;
    std::function<void()> input_;
    std::function<void()> render_;
    double physicsAccumulator_ = 0.0;
    int maxPhysicsSteps_ = 64;
    long physicsSteps_ = 0;
    bool inFrame_ = false;
    std::string scenePath_;
    std::string pendingScene_;
    std::unique_ptr<SceneLoader> sceneLoader_;
    std::vector<std::shared_ptr<SceneLoad>> sceneLoads_;
    Engine* previous_ = nullptr;
};
