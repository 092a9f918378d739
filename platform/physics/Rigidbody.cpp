/*
 * Keeps a body's settings and the pushes given to it until the physics world takes them, and
 * answers questions about its motion. Writers change the members first and then queue the body's
 * record, so they also work while record_ is null and the body is in no world. Velocities are read
 * from the Bullet body when there is one, else from the members; position and rotation put a
 * pending move first, then Bullet's pose, then the Transform.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

// Bullet's frame sits at the centre of mass, so the scaled and turned offset is taken off to get
// back to the object's origin. With the frame at (0, 2, 0), no rotation, scale 2 and centre (0,
// 0.5, 0), the object is at (0, 1, 0).
glm::vec3 ObjectPosition(const BodyRecord& b, const btTransform& frame) {
    return ToGlm(frame.getOrigin()) - ToGlm(frame.getRotation()) * (b.scale * b.centerOfMass);
}

}  // namespace

// A body destroyed while still in a world has to leave it here, or the world would keep a
// reference to a dead object.
Rigidbody::~Rigidbody() {
    if (record_) record_->world->RemoveBody(*this);
}

void Rigidbody::Fields(FieldVisitor& visit) {
    visit("mass", mass_);
    visit("drag", drag);
    visit("angularDrag", angularDrag);
    visit("useGravity", useGravity_);
    visit("isKinematic", isKinematic_);
    visit("constraints", constraints_);
    visit("collisionDetection", collisionDetection_);
    visit("centerOfMass", centerOfMass_);
    // Fields are written by loading and copying, before the body joins a world; the author tool
    // may write them later.
    SettingsChanged();
}

void Rigidbody::SettingsChanged() {
    if (record_) record_->bullet->Queue(*record_);
}

// The flag is set even without a record, so a push given before the body joins a world is still
// marked as waiting.
void Rigidbody::Pushed() {
    pushed_ = true;
    if (record_) record_->bullet->QueuePush(*record_);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(Engine::Current()).AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (record_) record_->world->RemoveBody(*this);
}

glm::vec3 Rigidbody::velocity() const {
    if (const btRigidBody* body = BulletWorld::BulletBody(*this)) return ToGlm(body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (isKinematic_) return;
    // A frozen axis keeps no speed, or the body would drift along it.
    velocity_ = velocity * constraints_.positionFactor();
    Pushed();
    if (btRigidBody* body = BulletWorld::BulletBody(*this)) {
        body->setLinearVelocity(ToBt(velocity_));
        // Bullet does not move a sleeping body, so a real speed has to wake it; a zero one gives
        // no reason to.
        if (velocity_ != glm::vec3(0.0f)) body->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (const btRigidBody* body = BulletWorld::BulletBody(*this)) return ToGlm(body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& radiansPerSecond) {
    if (isKinematic_) return;
    angularVelocity_ = radiansPerSecond * constraints_.rotationFactor();
    Pushed();
    if (btRigidBody* body = BulletWorld::BulletBody(*this)) {
        body->setAngularVelocity(ToBt(angularVelocity_));
        if (angularVelocity_ != glm::vec3(0.0f)) body->activate(true);
    }
}

// Each mode has its own sum because mass and step length count differently in each. Calls between
// two steps add up.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (isKinematic_) return;
    Pushed();
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingVelocityChange_ += force;
            break;
    }
}

// rotation() answers with the target of a pending MoveRotation, so a push given after a turn
// already follows the new heading.
void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (isKinematic_) return;
    Pushed();
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingAngularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            pendingTorqueImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            pendingAngularVelocityChange_ += torque;
            break;
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (isKinematic_) return;
    // The mass-free modes are turned into a force or an impulse, which have a lever arm.
    glm::vec3 push = force;
    // With mass 2, an acceleration of (0, 0, 3) becomes a force of (0, 0, 6); applied 1 m along +x
    // from the centre of mass it adds the torque (0, -6, 0).
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) push = force * mass_;
    bool continuous = mode == ForceMode::Force || mode == ForceMode::Acceleration;
    ForceMode as = continuous ? ForceMode::Force : ForceMode::Impulse;
    AddForce(push, as);
    AddTorque(glm::cross(worldPoint - worldCenterOfMass(), push), as);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (isKinematic_) return;
    glm::vec3 center = worldCenterOfMass();
    float distance = glm::length(center - position);
    float falloff = 1.0f;
    if (radius > 0.0f) {
        if (distance >= radius) return;
        // The distance is taken to the real position, not the lowered one: at 4 m of a 10 m
        // radius, a force of 100 pushes with 60.
        falloff = 1.0f - distance / radius;
    }
    glm::vec3 direction = center - (position - glm::vec3(0.0f, upwardsModifier, 0.0f));
    float length = glm::length(direction);
    // A body right at the source has no direction to be pushed in. Written as a negation, the test
    // also stops a NaN length.
    if (!(length > 1e-6f)) return;
    AddForce(direction / length * (force * falloff), mode);
}

// A second call before the step replaces the first target rather than adding to it.
void Rigidbody::MovePosition(const glm::vec3& position) {
    movePosition_ = position;
    Pushed();
}
void Rigidbody::MoveRotation(const glm::quat& rotation) {
    moveRotation_ = rotation;
    Pushed();
}

glm::vec3 Rigidbody::position() const {
    if (movePosition_) return *movePosition_;
    if (record_ && record_->body && record_->built)
        return ObjectPosition(*record_, record_->body->getWorldTransform());
    return transform().position();
}

glm::quat Rigidbody::rotation() const {
    // The target is stored as it was given, so it is brought to unit length on reading.
    if (moveRotation_) return glm::normalize(*moveRotation_);
    if (record_ && record_->body && record_->built)
        return ToGlm(record_->body->getWorldTransform().getRotation());
    return transform().rotation();
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    // Bullet's origin is the centre of mass itself, so no offset is needed here.
    if (record_ && record_->body && record_->built)
        return ToGlm(record_->body->getWorldTransform().getOrigin());
    const Transform& t = transform();
    return t.position() + t.rotation() * (t.lossyScale() * centerOfMass_);
}

void Rigidbody::Sleep() {
    if (btRigidBody* body = BulletWorld::BulletBody(*this); body && !isKinematic_) {
        // The speeds go to zero first, so that the body does not carry on with its old motion when
        // something wakes it.
        body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    // The argument forces the wake-up; without it Bullet leaves kinematic bodies as they are.
    if (btRigidBody* body = BulletWorld::BulletBody(*this)) body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = BulletWorld::BulletBody(*this);
    // A body that Bullet does not have yet counts as awake.
    return body && body->getActivationState() == ISLAND_SLEEPING;
}
