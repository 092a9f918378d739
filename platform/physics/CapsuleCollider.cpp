#include "platform/physics/CapsuleCollider.h"

void CapsuleCollider::Fields(FieldVisitor& visit) {
    Collider::Fields(visit);
    visit("center", center);
    visit("radius", radius);
    visit("height", height);
    visit("direction", direction);
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}
