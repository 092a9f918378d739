/*
 * Exposes the freeze flags to a FieldVisitor and turns them into factors for each axis.
 */
#include "platform/physics/PhysicsTypes.h"

void RigidbodyConstraints::Fields(FieldVisitor& visit) {
    visit("freezePositionX", freezePositionX);
    visit("freezePositionY", freezePositionY);
    visit("freezePositionZ", freezePositionZ);
    visit("freezeRotationX", freezeRotationX);
    visit("freezeRotationY", freezeRotationY);
    visit("freezeRotationZ", freezeRotationZ);
}

// With only Y frozen this gives (1, 0, 1), and multiplying (2, 5, 3) by it leaves (2, 0, 3).
glm::vec3 RigidbodyConstraints::positionFactor() const {
    return glm::vec3(freezePositionX ? 0.0f : 1.0f, freezePositionY ? 0.0f : 1.0f,
                     freezePositionZ ? 0.0f : 1.0f);
}

glm::vec3 RigidbodyConstraints::rotationFactor() const {
    return glm::vec3(freezeRotationX ? 0.0f : 1.0f, freezeRotationY ? 0.0f : 1.0f,
                     freezeRotationZ ? 0.0f : 1.0f);
}
