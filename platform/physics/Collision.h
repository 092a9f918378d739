#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsTypes.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// What OnCollisionEnter and OnCollisionExit receive: the other collider of a solid contact, seen
// from the receiving object. `relativeVelocity` is the other body's velocity minus this one's
// (from before the step that brought them together, for an enter). An exit has no contacts.
class Collision {
public:
    Collision() = default;
    Collision(Collider* thisCollider, Collider* other, glm::vec3 relativeVelocity,
              std::vector<ContactPoint> contacts);

    Collider* collider() const { return other_.get(); }
    Collider* thisCollider() const { return this_.get(); }
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
    glm::vec3 relativeVelocity() const { return relativeVelocity_; }
    const std::vector<ContactPoint>& contacts() const { return contacts_; }
    int contactCount() const { return static_cast<int>(contacts_.size()); }
    // Throws std::out_of_range for an index outside the contacts.
    const ContactPoint& GetContact(int index) const;

private:
    Ref<Collider> this_;
    Ref<Collider> other_;
    glm::vec3 relativeVelocity_{0.0f};
    std::vector<ContactPoint> contacts_;
};
