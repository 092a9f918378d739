#pragma once

#include "platform/physics/Collider.h"

// A capsule along one local axis (`direction` 0 = x, 1 = y, 2 = z); `height` is the full length
// with both caps, so a height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;
};
