#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

struct BodyRecord;

// A rigid body: its object and every collider on it or below it (down to a nearer Rigidbody)
// move as one body. The body's centre of mass is `centerOfMass` in the object's own frame.
//
// Transform rule: after every physics step the world writes a dynamic body's pose into its
// object's Transform (world position and rotation). A Transform that game code changes
// afterwards (the object's or any ancestor's) is pushed to the body before the next step or
// query as a teleport: the body jumps there and keeps its velocity. A kinematic body follows its
// Transform the same way, or MovePosition/MoveRotation, which move it through the next step so
// that it pushes what is in the way; a pending move wins over a Transform change.
//
// Forces, impulses and velocity changes are collected and act in the next physics step;
// SetVelocity acts at once. A kinematic body ignores velocity writes and forces.
//
// The settings that shape the body in the world (mass, gravity, kinematic, constraints, collision
// detection, centre of mass) are set through their setters, which tell the world; the drags are
// read as they stand at every step.
class Rigidbody : public Component {
public:
    float drag = 0.0f;          // linear: v *= 1 / (1 + drag * step) every step
    float angularDrag = 0.05f;  // the same for the angular velocity

    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass) { Change(mass_, mass); }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity) { Change(useGravity_, useGravity); }
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic) { Change(isKinematic_, kinematic); }
    const RigidbodyConstraints& constraints() const { return constraints_; }
    void SetConstraints(const RigidbodyConstraints& constraints) { Change(constraints_, constraints); }
    CollisionDetection collisionDetection() const { return collisionDetection_; }
    void SetCollisionDetection(CollisionDetection detection) { Change(collisionDetection_, detection); }
    glm::vec3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const glm::vec3& centerOfMass) { Change(centerOfMass_, centerOfMass); }

    void Fields(FieldVisitor& visit) override;

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& radiansPerSecond);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point also turns the body.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position` with `force` times (1 - distance / radius), nothing
    // beyond the radius (a radius of 0 reaches everywhere at full force). The direction is taken
    // from a point `upwardsModifier` below `position`, which lifts the body as it pushes it.
    void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Moves the body to a world pose during the next physics step.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // The body's pose: its object's world pose as of the last step or teleport, or the target of
    // a move still to come, so that a chain of moves starts each one where the last one ends.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 worldCenterOfMass() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class BulletWorld;

    // Tells the world that a setting changed.
    void SettingsChanged();
    template <class T>
    void Change(T& setting, const T& value) {
        setting = value;
        SettingsChanged();
    }
    // Tells the world that the body has something for the next step (a push, a move, a velocity).
    void Pushed();

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_;
    CollisionDetection collisionDetection_ = CollisionDetection::Discrete;
    glm::vec3 centerOfMass_{0.0f};

    BodyRecord* record_ = nullptr;  // while the body is in a world
    // Kept here until the world applies them at the next step, so that nothing is lost before
    // the Bullet body exists.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingAcceleration_{0.0f};
    glm::vec3 pendingImpulse_{0.0f};
    glm::vec3 pendingVelocityChange_{0.0f};
    glm::vec3 pendingTorque_{0.0f};
    glm::vec3 pendingAngularAcceleration_{0.0f};
    glm::vec3 pendingTorqueImpulse_{0.0f};
    glm::vec3 pendingAngularVelocityChange_{0.0f};
    bool pushed_ = false;  // something was added to the pending values since the last step
    std::optional<glm::vec3> movePosition_;
    std::optional<glm::quat> moveRotation_;
};
