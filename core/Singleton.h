#pragma once

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

// Instance lookup shared by both accessor forms: a live cached instance is returned as it is;
// otherwise the scene is searched and the result cached, even when nothing was found.
template <class T>
Ref<T> FindInstance(Ref<T>& cache) {
    if (cache) return cache;
    Engine* engine = Engine::TryCurrent();
    cache = engine ? engine->scene().FindObjectOfType<T>() : nullptr;
    return cache;
}

// Base of a single-instance manager: `T::I()` finds the scene's instance on first use.
template <class T>
class Singleton : public Component {
public:
    static Ref<T> I() { return FindInstance(i); }

private:
    static inline Ref<T> i;
};
