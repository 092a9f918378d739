#pragma once

#include "platform/physics/Collider.h"

// A box of `size` around `center`, both in the object's own space.
class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;
};
