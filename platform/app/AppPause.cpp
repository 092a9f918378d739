#include "platform/app/AppPause.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/services/NotificationPlatform.h"

namespace {
bool& PausedState() {
    static bool paused = false;
    return paused;
}
}  // namespace

void AppPause::Set(Scene& scene, bool paused) {
    if (PausedState() == paused) return;
    PausedState() = paused;
    Log::Info(paused ? "app paused" : "app resumed");
    // A hook may create or destroy components: the list is taken first, and a component
    // destroyed on the way is skipped.
    std::vector<Ref<Component>> listeners;
    for (Component* component : scene.components())
        if (component->isActiveAndEnabled()) listeners.emplace_back(component);
    for (const Ref<Component>& listener : listeners)
        if (listener)
            Scene::Guarded(*listener, "OnApplicationPause", [&] { listener->OnApplicationPause(paused); });
    // What was scheduled on the way out must be on disk before the app may be killed.
    if (NotificationPlatform* notifications = NotificationPlatform::Current()) notifications->Flush();
}

bool AppPause::paused() {
    return PausedState();
}

void AppPause::Reset() {
    PausedState() = false;
}
