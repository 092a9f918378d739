/*
 * Ties a collider component's life to its record in a physics world: enabling adds it, disabling
 * or destruction removes it, and a changed setting queues the record. Outside a world record_ is
 * null, so code that uses it tests it first.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

Collider::~Collider() {
    if (record_) record_->world->RemoveCollider(*this);
}

void Collider::Fields(FieldVisitor& visit) {
    visit("isTrigger", isTrigger_);
    visit("friction", friction_);
    visit("bounciness", bounciness_);
    visit("reportContacts", reportContacts_);
    visit("ignoresOwnPieces", ignoresOwnPieces_);
    // Fields are written by loading and copying, before the collider joins a world; the author
    // tool may write them later.
    SettingsChanged();
}

void Collider::SettingsChanged() {
    if (record_) record_->bullet->Queue(*record_);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (record_ && record_->body) return record_->body->rb;
    // Reached with no record or with a record that has no body. The walk starts at the collider's
    // own object, so the nearest active body wins and disabled ones are passed over.
    for (GameObject* o = gameObject(); o; o = o->parent())
        if (Rigidbody* rb = o->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() {
    PhysicsWorld::Of(Engine::Current()).AddCollider(*this);
}

void Collider::OnDisable() {
    if (record_) record_->world->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    // With no current engine, or physics that is not a PhysicsWorld, nobody is told.
    if (Engine* engine = Engine::TryCurrent())
        if (auto* world = dynamic_cast<PhysicsWorld*>(engine->physics())) world->ColliderDestroyed(*this);
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
