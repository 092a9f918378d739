/*
 * Lists a box's center and size for a field visitor and packs them into a ColliderShape.
 */
#include "platform/physics/BoxCollider.h"

void BoxCollider::Fields(FieldVisitor& visit) {
    Collider::Fields(visit);
    visit("center", center_);
    visit("size", size_);
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}
