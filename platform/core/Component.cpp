/*
 * Connects a component to the scene that runs its hooks, the scheduler that runs its routines and
 * the registry that knows its type.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner, or while the owner is dormant, only the flag changes and the scene is not
    // told.
    if (!owner_ || owner_->dormant_) return;
    if (enabled)
        owner_->scene().WakeComponent(*this);
    else
        owner_->scene().Disable(*this);
}

const TypeInfo* Component::type() const {
    return TypeRegistry::Get().Of(*this);
}

std::string Component::typeName() const {
    const TypeInfo* info = type();
    return info ? info->name : DemangledName(typeid(*this));
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    // A handle whose routine is gone, or belongs to another component, is ignored.
    if (auto state = handle.state().lock(); state && state->owner == this)
        Engine::Current().routines().Stop(*state);
}

void Component::StopAllRoutines() {
    Engine::Current().routines().StopAll(*this);
}

void Destroy(GameObject* object) {
    if (object) object->scene().Destroy(object);
}

void Destroy(Component* component) {
    // A component that was never attached has no scene to destroy it, so the call does nothing.
    if (component && component->gameObject()) component->gameObject()->scene().Destroy(component);
}
