/*
 * Adds a centre and a radius to the base collider's fields and hands both on, unscaled, as the
 * shape.
 */
#include "platform/physics/SphereCollider.h"

void SphereCollider::Fields(FieldVisitor& visit) {
    Collider::Fields(visit);
    visit("center", center_);
    visit("radius", radius_);
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}
