#include "platform/physics/BoxCollider.h"

void BoxCollider::Fields(FieldVisitor& visit) {
    Collider::Fields(visit);
    visit("center", center);
    visit("size", size);
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}
