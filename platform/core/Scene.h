#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// The loaded scene: root objects, every live component in creation order, the queue of
// components waiting for their first frame and the queue of deferred destructions.
class Scene {
public:
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Creates an active, empty object (under parent, or as a root).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // First active and enabled component of the kind, in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (auto* typed = dynamic_cast<T*>(c);
                typed && !c->removed_ && (includeInactive || c->isActiveAndEnabled()))
                return typed;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Component* c : components_)
            if (auto* typed = dynamic_cast<T*>(c);
                typed && !c->removed_ && (includeInactive || c->isActiveAndEnabled()))
                found.push_back(typed);
        return found;
    }
    GameObject* FindObjectByName(std::string_view name, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    const std::vector<Component*>& components() const { return components_; }

    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Destroys every object at once (scene unload).
    void Clear();

    // Frees a subtree that was never woken, at once (a load that failed half way).
    void DiscardUnwoken(GameObject& root);
    // Awake and OnEnable for the subtree when it is active; queued for Start.
    void Wake(GameObject& root);

    void RunStartQueue();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunDeferredDestruction();

    // Calls a hook; an exception is logged as an error naming the component and stops that call.
    static void Guarded(Component& component, const char* hook, const std::function<void()>& call);
    static void Guarded(const char* what, const std::function<void()>& call);

private:
    friend class GameObject;
    friend class Component;

    void Register(Component& component);
    // Calls one per-frame or per-step hook of every started, active component that may have it,
    // in creation order; those whose type leaves it empty leave its list.
    void RunHook(std::vector<Component*>& list, std::uint8_t idle, const char* name, void (Component::*hook)());
    void EraseRemoved();
    void ActivationChanged(GameObject& object, bool active);
    void Enable(Component& component);
    void Disable(Component& component);
    void WakeComponent(Component& component);
    void Teardown(GameObject& object);
    void TeardownComponent(Component& component);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Attach(std::unique_ptr<GameObject> object, GameObject* parent);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;
    // The components that may have each hook, in creation order.
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> startQueue_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    bool componentsDied_ = false;
};
