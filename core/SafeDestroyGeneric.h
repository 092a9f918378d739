#pragma once

#include "platform/core/Component.h"

// Destruction helpers that hand back an empty value for the caller to store over its reference.
class SafeDestroyGeneric : public Component {
public:
    // There is no editor at run time, so destruction is always the deferred kind.
    template <class T>
    static T* SafeDestroy(T* obj) {
        if (obj && obj->alive()) Destroy(obj);
        return nullptr;
    }

    // Destroys the whole scene object that carries the component.
    template <class T>
    static T* SafeDestroyGameObject(T* component) {
        if (component && component->alive()) SafeDestroy(component->gameObject());
        return nullptr;
    }
    template <class T>
    static T* SafeDestroyGameObject(const Ref<T>& component) {
        return SafeDestroyGameObject(component.get());
    }
};
