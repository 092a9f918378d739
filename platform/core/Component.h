#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class Collider;
class Collision;
struct TypeInfo;

// Base of every behaviour attached to a scene object. The engine calls the hooks; an exception
// thrown from one is logged as an error and stops only that call.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const { return owner_->transform(); }
    const std::string& name() const { return owner_->name(); }
    bool CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !removed_; }

    enum IdleHook : std::uint8_t {
        kIdleUpdate = 1,
        kIdleFixedUpdate = 2,
        kIdleLateUpdate = 4,
        kIdleTriggerStay = 8,
    };
    // The hooks this component's type is known to leave empty (IdleHook bits).
    std::uint8_t idleHooks() const { return idleHooks_; }

    // The registered type of this component, or null for a type the registry does not know.
    const TypeInfo* type() const;
    std::string typeName() const;

    template <class T>
    T* GetComponent() const {
        return owner_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return owner_->GetComponentInChildren<T>(includeInactive);
    }

    // Declares the authored fields once, for loading, cloning and the author tool.
    virtual void Fields(FieldVisitor&) {}
    // The file the component's fields were read from, for checks that name it after loading;
    // empty for a component made in code.
    const std::string& sourceFile() const { return sourceFile_; }
    void SetSourceFile(std::string file) { sourceFile_ = std::move(file); }

    // Starts a timed routine owned by this component: it runs at once until its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A type that leaves a per-frame or per-step hook empty says so the first time it is called,
    // and the scene stops calling it.
    virtual void Update() { idleHooks_ |= kIdleUpdate; }
    virtual void FixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void LateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The app went to the background (true) or came back (false); see AppPause.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) { idleHooks_ |= kIdleTriggerStay; }
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableSent_ = false;  // OnEnable delivered, OnDisable owed
    bool started_ = false;
    bool startQueued_ = false;
    bool removed_ = false;  // Destroy(component) requested
    std::uint8_t idleHooks_ = 0;
    std::string sourceFile_;
};

// Deferred destruction: takes effect at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
inline void Destroy(const Ref<GameObject>& object) {
    Destroy(object.get());
}
