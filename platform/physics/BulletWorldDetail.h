#pragma once

// Private to the BulletWorld*.cpp files: what the world, its shapes, its body sync and its
// queries share.

#include <string>

#include "platform/physics/BulletWorld.h"

namespace bullet_world {

inline const ObjectTag* TagOf(const btCollisionObject* object) {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

// "Root/Child/Object", for messages about a collider or a body.
std::string PathOf(const GameObject& object);

}  // namespace bullet_world
