/*
 * Ties scene names to the physics component classes in the type registry. Rigidbody alone also
 * offers methods by name, so that data can switch it to kinematic, push it, wake it or put it to
 * sleep; the colliders are registered as types only.
 */
#include "platform/physics/RegisterPhysicsTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

void RegisterPhysicsTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<Rigidbody>("Rigidbody")
        .Method("SetKinematic", &Rigidbody::SetKinematic)
        .Method("SetVelocity", &Rigidbody::SetVelocity)
        .Method("WakeUp", &Rigidbody::WakeUp)
        .Method("Sleep", &Rigidbody::Sleep);
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
}
