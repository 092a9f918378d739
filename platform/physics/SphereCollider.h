#pragma once

#include "platform/physics/Collider.h"

// A sphere around `center`; a non-uniform scale uses its largest component for the radius.
class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;
};
