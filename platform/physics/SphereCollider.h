#pragma once

#include "platform/physics/Collider.h"

// A sphere around `center`; a non-uniform scale uses its largest component for the radius.
class SphereCollider : public Collider {
public:
    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;

    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& center) { Change(center_, center); }
    float radius() const { return radius_; }
    void SetRadius(float radius) { Change(radius_, radius); }

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};
