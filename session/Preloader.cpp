/*
 * Runs the logo scene in two strands that meet through flags. A coroutine loads the main scene
 * with activation held back and raises shouldFadeOut when it is ready; Update works the cover from
 * the clock and raises shouldLoadNextScene once the cover is opaque again, which the coroutine
 * waits for before it lets the scene activate.
 */
#include "session/Preloader.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

void Preloader::SetCover(float opacity) {
    fadeGroup->SetAlpha(std::clamp(opacity, 0.0f, 1.0f));
}

void Preloader::Start() {
    SetCover(1.0f);
    StartRoutine(LoadMainSceneAsync());
    float now = Time::time();
    loadTime = now >= minimumLogoTime ? now : minimumLogoTime;
}

Routine Preloader::LoadMainSceneAsync() {
    std::shared_ptr<SceneLoad> operation = Engine::Current().LoadSceneAsync(mainSceneIndex);
    operation->allowSceneActivation = false;
    while (operation->progress() < SceneLoad::kReady) {
        Log::Debug(std::to_string(operation->progress()));
        co_await NextFrame{};
    }
    shouldFadeOut = true;
    fadeOutTimer = minimumLogoTime;
    while (true) {
        if (shouldLoadNextScene) {
            operation->allowSceneActivation = true;
            co_return;
        }
        Log::Debug(std::string("not yet ") + (operation->allowSceneActivation ? "True" : "False"));
        co_await NextFrame{};
    }
}

void Preloader::Update() {
    if (shouldLoadNextScene) return;
    float t = Time::time();
    // The cover opens during the first fadeInTime seconds and stays open.
    if (t < minimumLogoTime) SetCover(fadeInTime - t);
    if (shouldFadeOut && t > minimumLogoTime && loadTime != 0.0f) {
        // The coroutine starts fadeOutTimer at minimumLogoTime, so the opacity climbs from 0: with
        // 3 seconds and a fadeOutTime of 1, a timer of 3.5 gives 0.5.
        SetCover((fadeOutTimer - minimumLogoTime) / fadeOutTime);
        if (fadeGroup->alpha >= 1.0f) shouldLoadNextScene = true;
        fadeOutTimer += Time::deltaTime();
    }
}
