#pragma once

#include "platform/physics/Collider.h"

// A box of `size` around `center`, both in the object's own space.
class BoxCollider : public Collider {
public:
    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;

    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& center) { Change(center_, center); }
    glm::vec3 size() const { return size_; }
    void SetSize(const glm::vec3& size) { Change(size_, size); }

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};
