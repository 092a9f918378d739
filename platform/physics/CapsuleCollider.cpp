/*
 * Passes a capsule's center, radius, height and direction to field visitors and, through shape(),
 * to the physics world, with no clamping or scaling here.
 */
#include "platform/physics/CapsuleCollider.h"

void CapsuleCollider::Fields(FieldVisitor& visit) {
    Collider::Fields(visit);
    visit("center", center_);
    visit("radius", radius_);
    visit("height", height_);
    visit("direction", direction_);
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}
