#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Object.h"

class Collider;
class Rigidbody;

// Layers are 0..31; a layer mask has bit (1 << layer) set for every layer it takes in.
constexpr int kLayerCount = 32;
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// How AddForce and its relatives change a body's motion:
//   Force          F, over the coming physics step: dv = F / mass * step
//   Acceleration   a, over the coming physics step: dv = a * step (mass ignored)
//   Impulse        J, at once when the step begins:  dv = J / mass
//   VelocityChange dv, at once when the step begins (mass ignored)
enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

template <>
struct EnumNames<ForceMode> {
    static std::vector<std::string> Get() { return {"Force", "Impulse", "Acceleration", "VelocityChange"}; }
};

// Continuous collision keeps a fast body from passing through thin colliders in one step.
enum class CollisionDetection { Discrete, Continuous };

template <>
struct EnumNames<CollisionDetection> {
    static std::vector<std::string> Get() { return {"Discrete", "Continuous"}; }
};

// Axes a body may not move along or turn about, in world axes.
struct RigidbodyConstraints {
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    // Every turn frozen: a body that stays upright.
    static RigidbodyConstraints Upright() {
        RigidbodyConstraints c;
        c.freezeRotationX = c.freezeRotationY = c.freezeRotationZ = true;
        return c;
    }

    void Fields(FieldVisitor& visit);
    bool operator==(const RigidbodyConstraints&) const = default;
    // 0 on a frozen axis, 1 on a free one.
    glm::vec3 positionFactor() const;
    glm::vec3 rotationFactor() const;
};

// One point of a solid contact, seen from the object that receives the report: the normal
// points from the other collider toward this one; separation is negative while they overlap.
struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float separation = 0.0f;
};

// The first thing a ray met.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;  // the hit collider's body, null for a static collider
};
