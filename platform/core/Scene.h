#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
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
        for (Component* c : ComponentsOfKind<T>())
            if (auto* typed = dynamic_cast<T*>(c);
                typed && !c->removed_ && (includeInactive || c->isActiveAndEnabled()))
                return typed;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Component* c : ComponentsOfKind<T>())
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

    // The components of one kind, in creation order, kept per kind: components only ever join
    // at the end, so a search looks only at those that joined since the last one, and starts over
    // after components have left.
    struct KindList {
        std::vector<Component*> components;
        size_t scanned = 0;  // of components_
        std::uint64_t epoch = 0;
    };
    template <class T>
    const std::vector<Component*>& ComponentsOfKind() const {
        KindList& list = kinds_[std::type_index(typeid(T))];
        if (list.epoch != removals_ || list.scanned > components_.size()) {
            list.components.clear();
            list.scanned = 0;
            list.epoch = removals_;
        }
        for (; list.scanned < components_.size(); ++list.scanned)
            if (dynamic_cast<T*>(components_[list.scanned]))
                list.components.push_back(components_[list.scanned]);
        return list.components;
    }

    void Register(Component& component);
    // Calls one per-frame or per-step hook of every started, active component that may have it,
    // in creation order; those whose type leaves it empty leave its list.
    void RunHook(std::vector<Component*>& list, std::uint8_t idle, const char* name,
                 void (Component::*hook)());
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
    mutable std::unordered_map<std::type_index, KindList> kinds_;
    std::uint64_t removals_ = 0;  // counts the times components_ lost entries
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    bool componentsDied_ = false;
};
