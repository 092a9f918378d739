#pragma once

// Private to the BulletWorld*.cpp files: what the world, its shapes, its body sync and its
// queries share.

#include <cstring>
#include <string>

#include "platform/physics/BulletWorld.h"

namespace bullet_world {

inline const ObjectTag* TagOf(const btCollisionObject* object) {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

// Bit for bit: a signed zero or a NaN is not taken for another value.
inline bool SameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}
inline bool SameBits(const btTransform& a, const btTransform& b) {
    return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
           SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

// "Root/Child/Object", for messages about a collider or a body.
std::string PathOf(const GameObject& object);

}  // namespace bullet_world
