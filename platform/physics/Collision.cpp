/*
 * Describes a collision from one collider's side: object, transform and body are looked up through
 * the other collider at each call, and are null when there is none.
 */
#include "platform/physics/Collision.h"

#include <stdexcept>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

Collision::Collision(Collider* thisCollider, Collider* other, glm::vec3 relativeVelocity,
                     std::vector<ContactPoint> contacts)
    : this_(thisCollider),
      other_(other),
      relativeVelocity_(relativeVelocity),
      contacts_(std::move(contacts)) {}

GameObject* Collision::gameObject() const {
    Collider* other = other_.get();
    return other ? other->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* object = gameObject();
    return object ? &object->transform() : nullptr;
}

Rigidbody* Collision::rigidbody() const {
    Collider* other = other_.get();
    return other ? other->attachedRigidbody() : nullptr;
}

const ContactPoint& Collision::GetContact(int index) const {
    // With 2 contacts, indices 0 and 1 pass while -1 and 2 throw. The test must come before the
    // cast, which would turn -1 into a huge size_t.
    if (index < 0 || index >= contactCount())
        throw std::out_of_range("contact " + std::to_string(index) + " of a collision with " +
                                std::to_string(contactCount()) + " contacts");
    return contacts_[static_cast<size_t>(index)];
}
