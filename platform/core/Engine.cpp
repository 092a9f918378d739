/*
 * Runs the game loop: each frame advances the clock, takes the physics steps that are due, then
 * runs input, scene updates, routines, tweens, rendering and destruction in a fixed order. Scene
 * changes asked for during a frame are only noted and carried out after it, so objects are not
 * swapped while the scene is being walked. Background loads join the same path, since polling
 * turns a finished read into an ordinary load request. Engines can nest: each one remembers the
 * engine that was current before it and restores it when destroyed.
 */
#include "platform/core/Engine.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoad.h"
#include "platform/tween/TweenManager.h"

namespace {
Engine* current = nullptr;
}

Engine::Engine()
    : scene_(std::make_unique<Scene>()),
      routines_(std::make_unique<RoutineScheduler>(clock_)),
      tweens_(std::make_unique<TweenManager>()),
      previous_(current) {
    current = this;
}

Engine::~Engine() {
    // The scene's OnDestroy hooks may still reach the engine.
    scene_->Clear();
    // Routines and tweens go after the scene, so OnDestroy hooks still find both.
    routines_->StopEverything();
    tweens_.reset();
    // The colliders and bodies have left the world with the scene; now the world itself goes.
    physics_ = nullptr;
    ownedPhysics_.reset();
    current = previous_;
}

void Engine::SetPhysics(std::unique_ptr<PhysicsBackend> physics) {
    // The plain pointer is moved to the new backend first, so it never points at the old one while
    // that is being destroyed.
    physics_ = physics.get();
    ownedPhysics_ = std::move(physics);
}

Engine& Engine::Current() {
    if (!current) throw std::logic_error("no engine is running");
    return *current;
}

// For callers that may run without an engine: returns null where Current throws.
Engine* Engine::TryCurrent() {
    return current;
}

void Engine::Frame(double realDelta) {
    if (realDelta < 0.0) realDelta = 0.0;
    inFrame_ = true;
    ++clock_.frameCount;
    clock_.realtime += realDelta;
    clock_.unscaledDeltaTime = static_cast<float>(realDelta);
    clock_.unscaledTime += realDelta;
    // A long hitch is clamped so that it cannot run away with the simulation.
    double delta = std::min(realDelta, static_cast<double>(clock_.maximumDeltaTime)) * clock_.timeScale;
    clock_.deltaTime = static_cast<float>(delta);
    clock_.time += delta;

    PhysicsSteps();
    if (input_) Scene::Guarded("input", input_);

    scene_->RunStartQueue();
    scene_->RunUpdate();
    routines_->ResumeFramePass();
    tweens_->UpdateFrame(clock_.deltaTime, clock_.unscaledDeltaTime);
    scene_->RunLateUpdate();

    if (render_) Scene::Guarded("render", render_);
    routines_->ResumeEndOfFramePass();
    scene_->RunDeferredDestruction();
    // Still inside the frame, so a load that has become ready is noted in pendingScene_ and
    // carried out just below.
    PollSceneLoads();
    inFrame_ = false;

    if (!pendingScene_.empty()) {
        // The path is taken out before loading, so a scene that fails is not tried again on the
        // next frame.
        std::string path = std::exchange(pendingScene_, {});
        // A broken scene asked for by game code must not end the game: the running scene stays.
        Scene::Guarded("loading a scene", [&] { LoadSceneNow(path); });
    }
}

// Spends game time in fixed steps and keeps the rest for later: with a step of 0.02, a frame of
// 0.05 s takes two steps and leaves 0.01. While game time stands still, no step runs.
void Engine::PhysicsSteps() {
    float step = clock_.fixedDeltaTime;
    if (step < 1e-6f || clock_.deltaTime <= 0.0f) return;
    physicsAccumulator_ += clock_.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding from dropping a step that is due.
    while (physicsAccumulator_ + 1e-9 >= step && steps < maxPhysicsSteps_) {
        clock_.inFixedStep = true;
        clock_.fixedTime += step;
        scene_->RunFixedUpdate();
        if (physics_) {
            Scene::Guarded("physics step", [&] { physics_->Step(step); });
            physics_->DispatchContacts();
        }
        tweens_->UpdatePhysics(step);
        clock_.inFixedStep = false;
        physicsAccumulator_ -= step;
        ++steps;
        ++physicsSteps_;
    }
    // Drops the backlog when the step limit was reached and more than one step is still owed, so
    // slow frames cannot pile up work. With a limit of 4, a step of 0.02 and 0.2 s owed, 0.12 s is
    // left over and discarded.
    if (steps == maxPhysicsSteps_ && physicsAccumulator_ > step) physicsAccumulator_ = 0.0;
}

void Engine::RunFor(double seconds, double fps) {
    double frame = 1.0 / fps;
    // Rounded because the product can fall just short of a whole number: 0.29 s at 100 fps comes
    // out slightly under 29 and would be cut to 28. The frame rate must be above zero.
    long frames = static_cast<long>(std::llround(seconds * fps));
    for (long i = 0; i < frames; ++i) Frame(frame);
}

std::vector<std::string> Engine::BuildScenes() {
    nlohmann::json list = Resources::LoadJson("Scenes/Build");
    std::vector<std::string> scenes;
    if (!list.contains("scenes") || !list["scenes"].is_array())
        throw std::runtime_error(Resources::FilePath("Scenes/Build").string() +
                                 ": scenes: expected a list of scene paths");
    for (const auto& entry : list["scenes"]) {
        if (!entry.is_string())
            throw std::runtime_error(Resources::FilePath("Scenes/Build").string() +
                                     ": scenes: expected a scene path");
        scenes.push_back(entry.get<std::string>());
    }
    return scenes;
}

void Engine::LoadScene(int buildIndex) {
    std::vector<std::string> scenes = BuildScenes();
    // The index is checked here, so a bad one throws to the caller even when the load itself would
    // wait for the end of the frame.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size()))
        throw std::out_of_range("scene build index " + std::to_string(buildIndex) +
                                " is not in the build list (" + std::to_string(scenes.size()) + " scenes)");
    LoadScene(scenes[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int buildIndex) {
    std::vector<std::string> scenes = BuildScenes();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size()))
        throw std::out_of_range("scene build index " + std::to_string(buildIndex) +
                                " is not in the build list (" + std::to_string(scenes.size()) + " scenes)");
    return LoadSceneAsync(scenes[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& path) {
    // The background loader is made on first use, unless SetSceneLoader has supplied one before.
    if (!sceneLoader_) sceneLoader_ = SceneLoader::CreateBackground();
    auto load = std::make_shared<SceneLoad>(path);
    sceneLoader_->Begin(load);
    sceneLoads_.push_back(load);
    return load;
}

void Engine::SetSceneLoader(std::unique_ptr<SceneLoader> loader) {
    sceneLoader_ = std::move(loader);
}

void Engine::PollSceneLoads() {
    if (sceneLoads_.empty()) return;
    if (sceneLoader_) Scene::Guarded("background scene loading", [&] { sceneLoader_->Poll(); });
    for (const std::shared_ptr<SceneLoad>& load : sceneLoads_)
        if (load->isRead() && load->allowSceneActivation && !load->isDone()) {
            load->MarkDone();
            LoadScene(load->path());  // at the end of this frame
        }
    // Finished loads are removed after the loop, as erasing inside it would upset the iteration.
    std::erase_if(sceneLoads_, [](const std::shared_ptr<SceneLoad>& load) { return load->isDone(); });
}

// During a frame the last request wins, as each one overwrites the path. Outside a frame the load
// happens at once and its errors reach the caller.
void Engine::LoadScene(const std::string& path) {
    if (inFrame_)
        pendingScene_ = path;
    else
        LoadSceneNow(path);
}

void Engine::LoadSceneNow(const std::string& path) {
    // The new objects are built dormant beside the running ones first, so that a broken scene
    // leaves the running scene alone.
    auto data = Resources::LoadTemplate(path);
    // Collected before building, so that the new roots cannot end up in the list and be destroyed
    // with the old ones.
    std::vector<Ref<GameObject>> running;
    for (const auto& root : scene_->roots())
        if (!root->keptOnLoad()) running.emplace_back(root.get());
    std::vector<GameObject*> built = Resources::BuildScene(*data, *scene_);
    data.reset();
    Resources::ReleaseSceneTemplates(path);
    for (const Ref<GameObject>& root : running) scene_->Destroy(root.get());
    // Run now instead of at the end of a frame, so the old objects are gone before the new ones
    // wake.
    scene_->RunDeferredDestruction();
    // Objects kept across loads keep their routines (a request in flight goes on).
    routines_->StopAllExcept([](const Component& owner) { return owner.gameObject()->keptOnLoad(); });
    // Has to come before waking, or tweens started by the new objects would be killed too.
    tweens_->KillAll();
    scenePath_ = path;
    scene_->SetName(path);
    // Waking one root may destroy another, so the roots are held through Ref and checked before
    // each wake.
    std::vector<Ref<GameObject>> roots(built.begin(), built.end());
    for (const Ref<GameObject>& root : roots)
        if (root) scene_->Wake(*root);
}
