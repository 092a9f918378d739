#include "platform/physics/SphereCollider.h"

void SphereCollider::Fields(FieldVisitor& visit) {
    Collider::Fields(visit);
    visit("center", center);
    visit("radius", radius);
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}
