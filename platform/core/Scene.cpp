/*
 * Runs the life of objects and components: creation, waking, frame hooks and deferred destruction.
 * Waking or activating an object leads through Enable into startQueue_; RunStartQueue then calls
 * Start, and RunHook passes over components that have not started. Destroy only queues, and
 * RunDeferredDestruction later calls OnDisable and OnDestroy, drops the raw pointers from the
 * lists and then frees the memory, in that order. Hooks go through GuardedCall, so one that throws
 * is logged and the others still run.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineScheduler.h"

namespace {
template <class Call>
void GuardedCall(Component& component, const char* hook, Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(component.typeName() + "." + hook + " on \"" + component.name() + "\": " + e.what());
    } catch (...) {
        Log::Error(component.typeName() + "." + hook + " on \"" + component.name() + "\": unknown error");
    }
}

// Visits a parent before its children. The child count is read again at each step, so children
// appended by a visit are reached too.
template <class Visit>
void ForSubtree(GameObject& object, Visit&& visit) {
    visit(object);
    for (size_t i = 0; i < object.childCount(); ++i) ForSubtree(*object.child(i), visit);
}
}  // namespace

Scene::~Scene() {
    Clear();
}

void Scene::Guarded(Component& component, const char* hook, const std::function<void()>& call) {
    GuardedCall(component, hook, call);
}

void Scene::Guarded(const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + ": " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + ": unknown error");
    }
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* created = object.get();
    // A child made under a dormant parent is dormant as well, until Wake clears the flag for the
    // subtree.
    if (parent) created->dormant_ = parent->dormant_;
    Attach(std::move(object), parent);
    created->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return created;
}

void Scene::Attach(std::unique_ptr<GameObject> object, GameObject* parent) {
    object->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
}

// The object must be in its parent's list, or in roots_ when it has no parent, as the search
// result is used unchecked. The caller receives ownership, so dropping the result frees the whole
// subtree.
std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == &object; });
    std::unique_ptr<GameObject> detached = std::move(*it);
    list.erase(it);
    object.parent_ = nullptr;
    return detached;
}

// Every component joins all three hook lists at first; RunHook takes out the idle ones later. The
// lists do not own, so entries must leave them before the component is freed.
void Scene::Register(Component& component) {
    components_.push_back(&component);
    fixedUpdaters_.push_back(&component);
    updaters_.push_back(&component);
    lateUpdaters_.push_back(&component);
}

void Scene::Wake(GameObject& root) {
    // The flag is cleared on the whole subtree before the first Awake, so no Awake meets an object
    // here that is still dormant.
    ForSubtree(root, [](GameObject& o) { o.dormant_ = false; });
    // Components added by another component's Awake are woken by AddComponent itself.
    ForSubtree(root, [this](GameObject& o) {
        // Goes by index because an Awake may add components and so move the vector's storage.
        for (size_t i = 0; i < o.components_.size(); ++i) WakeComponent(*o.components_[i]);
    });
}

void Scene::WakeComponent(Component& c) {
    if (c.removed_ || !c.owner_->activeInHierarchy_) return;
    if (!c.awoken_) {
        // Set before the call, so that waking the component again from inside Awake does not
        // repeat it. An Awake that throws also counts as done.
        c.awoken_ = true;
        GuardedCall(c, "Awake", [&] { c.Awake(); });
    }
    Enable(c);
}

// enableSent_ pairs the hooks: OnEnable is not sent twice without an OnDisable between, and
// Disable does nothing unless OnEnable was sent.
void Scene::Enable(Component& c) {
    if (c.enableSent_ || !c.awoken_ || !c.isActiveAndEnabled()) return;
    c.enableSent_ = true;
    GuardedCall(c, "OnEnable", [&] { c.OnEnable(); });
    // Switching a component off and on before its first frame must not queue it twice, and one
    // that has started is not queued again.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void Scene::Disable(Component& c) {
    if (!c.enableSent_) return;
    c.enableSent_ = false;
    GuardedCall(c, "OnDisable", [&] { c.OnDisable(); });
}

void Scene::ActivationChanged(GameObject& object, bool active) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (active) {
            WakeComponent(c);
        } else {
            // Deactivation ends the routines of the object, as destruction does.
            Engine::Current().routines().StopAll(c);
            Disable(c);
        }
    }
}

void Scene::RunStartQueue() {
    std::vector<Component*> due;
    // Components enabled by a Start below land in the emptied queue and wait for the next call, so
    // this loop's list does not change.
    due.swap(startQueue_);
    for (Component* c : due) {
        // Cleared before the checks, so that a component skipped as inactive can be queued again
        // by Enable.
        c->startQueued_ = false;
        if (c->removed_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
        c->started_ = true;
        GuardedCall(*c, "Start", [&] { c->Start(); });
    }
}

void Scene::RunHook(std::vector<Component*>& list, std::uint8_t idle, const char* name,
                    void (Component::*hook)()) {
    // Components added by the hooks wait for the next run.
    size_t count = list.size();
    bool idleSeen = false;
    // The second bound covers a list that gets shorter while the hooks run.
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i];
        if (c->started_ && c->isActiveAndEnabled()) GuardedCall(*c, name, [c, hook] { (c->*hook)(); });
        // Read after the call, so an idle bit set during the hook counts in this same run.
        idleSeen = idleSeen || (c->idleHooks_ & idle);
    }
    // Erased after the loop to keep its indices steady. Only Register adds to these lists, so a
    // component that leaves one does not come back.
    if (idleSeen) std::erase_if(list, [idle](Component* c) { return (c->idleHooks_ & idle) != 0; });
}

void Scene::RunFixedUpdate() {
    RunHook(fixedUpdaters_, Component::kIdleFixedUpdate, "FixedUpdate", &Component::FixedUpdate);
}

void Scene::RunUpdate() {
    RunHook(updaters_, Component::kIdleUpdate, "Update", &Component::Update);
}

void Scene::RunLateUpdate() {
    RunHook(lateUpdaters_, Component::kIdleLateUpdate, "LateUpdate", &Component::LateUpdate);
}

void Scene::EraseRemoved() {
    const auto removed = [](Component* c) { return c->removed_; };
    // The new count makes ComponentsOfKind rebuild its lists, which hold raw pointers to the
    // components leaving here.
    if (std::erase_if(components_, removed) > 0) ++removals_;
    for (auto* list : {&startQueue_, &fixedUpdaters_, &updaters_, &lateUpdaters_})
        std::erase_if(*list, removed);
}

GameObject* Scene::FindObjectByName(std::string_view name, bool includeInactive) const {
    GameObject* found = nullptr;
    for (const auto& root : roots_) {
        ForSubtree(*root, [&](GameObject& o) {
            // ForSubtree cannot stop early, so the test of found keeps the first match, parents
            // before children, from being replaced.
            if (!found && o.name() == name && !o.destroyPending() &&
                (includeInactive || o.activeInHierarchy()))
                found = &o;
        });
        if (found) break;
    }
    return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    for (const auto& root : roots_) {
        ForSubtree(*root, [&](GameObject& o) {
            if (!found && o.CompareTag(tag) && o.activeInHierarchy() && !o.destroyPending()) found = &o;
        });
        if (found) break;
    }
    return found;
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    // Marked at once, so the searches skip the object and a second Destroy is ignored while it
    // waits in the queue. Its descendants are marked later, by Teardown.
    object->destroyPending_ = true;
    destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->removed_) return;
    // The same component may be queued twice; TeardownComponent returns early for one already
    // removed.
    componentDestroyQueue_.emplace_back(component);
}

// Ends the component's life without freeing it. Routines stop first, then OnDisable runs, then
// OnDestroy, which is sent only to components that were awoken.
void Scene::TeardownComponent(Component& c) {
    if (c.removed_) return;
    Engine::Current().routines().StopAll(c);
    Disable(c);
    if (c.awoken_) GuardedCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.removed_ = true;
    componentsDied_ = true;
}

void Scene::Teardown(GameObject& object) {
    ForSubtree(object, [this](GameObject& o) {
        o.destroyPending_ = true;
        for (size_t i = 0; i < o.components_.size(); ++i) TeardownComponent(*o.components_[i]);
    });
}

void Scene::RunDeferredDestruction() {
    // OnDestroy may ask for more destruction; keep going until nothing is queued.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> components;
        // The queues are swapped out before any hook runs, so new Destroy calls go to the next
        // round and do not disturb the lists being walked.
        components.swap(componentDestroyQueue_);
        for (const Ref<Component>& ref : components)
            if (Component* c = ref.get()) TeardownComponent(*c);

        std::vector<Ref<GameObject>> objects;
        objects.swap(destroyQueue_);
        std::vector<GameObject*> dying;
        for (const Ref<GameObject>& ref : objects)
            if (GameObject* o = ref.get()) {
                Teardown(*o);
                dying.push_back(o);
            }

        if (componentsDied_) {
            // Must come before the frees below, or the lists would keep pointers to dead
            // components.
            EraseRemoved();
            componentsDied_ = false;
        }
        // Single components are freed while their owners still exist, since the owner's list is
        // needed to do it.
        for (const Ref<Component>& ref : components)
            if (Component* c = ref.get()) {
                auto& list = c->owner_->components_;
                std::erase_if(list, [c](const auto& owned) { return owned.get() == c; });
            }
        // Free only the topmost dying objects; a dying descendant goes with its ancestor.
        std::vector<GameObject*> tops;
        // With a parent P and its child C both queued, C finds P among the dying, so tops holds P
        // alone. Freeing C separately after P would touch memory that is already gone.
        for (GameObject* o : dying) {
            bool ancestorDying = false;
            for (GameObject* p = o->parent_; p && !ancestorDying; p = p->parent_)
                ancestorDying = std::find(dying.begin(), dying.end(), p) != dying.end();
            if (!ancestorDying) tops.push_back(o);
        }
        for (GameObject* o : tops) Detach(*o).reset();
    }
}

// Calls no hooks, as the components were never awoken. Marking them removed lets EraseRemoved drop
// their pointers before the subtree is freed.
void Scene::DiscardUnwoken(GameObject& root) {
    ForSubtree(root, [](GameObject& o) {
        for (const auto& c : o.components_) c->removed_ = true;
    });
    EraseRemoved();
    Detach(root).reset();
}

void Scene::Clear() {
    // All teardown hooks run before roots_ is cleared, so an OnDestroy can still reach other
    // objects. Destroy requests made by these hooks are dropped with the queues, as everything is
    // freed anyway.
    for (const auto& root : roots_) Teardown(*root);
    components_.clear();
    ++removals_;
    fixedUpdaters_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    startQueue_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    componentsDied_ = false;
    roots_.clear();
}
