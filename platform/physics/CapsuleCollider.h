#pragma once

#include "platform/physics/Collider.h"

// A capsule along one local axis (`direction` 0 = x, 1 = y, 2 = z); `height` is the full length
// with both caps, so a height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
public:
    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;

    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& center) { Change(center_, center); }
    float radius() const { return radius_; }
    void SetRadius(float radius) { Change(radius_, radius); }
    float height() const { return height_; }
    void SetHeight(float height) { Change(height_, height); }
    int direction() const { return direction_; }
    void SetDirection(int direction) { Change(direction_, direction); }

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};
