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

void CapsuleCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    SettingsChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    SettingsChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    SettingsChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    direction_ = direction;
    SettingsChanged();
}
