#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsTypes.h"

class BulletWorld;
class Collider;
class ContactEvents;
class Rigidbody;

// The engine's rigid-body world. The engine owns it and runs one world step per physics step
// (the engine's accumulator decides how many steps a frame gets), then DispatchContacts.
//
// Contacts: after every step the world lists the overlapping collider pairs, one entry a pair
// however many contact points it has. A pair with a trigger gives OnTriggerEnter once, then
// OnTriggerStay on every step while it overlaps, then OnTriggerExit once; a solid pair gives
// OnCollisionEnter and OnCollisionExit. Pairs are reported only when something in them can move:
// solid pairs need a dynamic body, trigger pairs a dynamic or kinematic one; colliders of one body
// never meet each other. The events are stored during the step and fired after it to every enabled
// component of both colliders' objects, and also of the object carrying a collider's Rigidbody when
// that is another object (a body's child colliders report to the body's object as well). A callback
// that throws is logged as an error and the others go on.
//
// Resting: a dynamic body sleeps once it has moved slower than 0.25 m/s and turned slower than
// 0.5 rad/s for half a second, and a kinematic body once it has stood still for half a second;
// moving, pushing or waking a body wakes it, and what it touches.
//
// Falling out: a dynamic body that falls more than 30 m below the lowest collider that is not
// a dynamic body (the track and everything fixed or kinematic on it) has left the game. It stops
// there, asleep, its pairs end with exit events, and it meets nothing; pushed or woken where it
// lies it stays stopped; moved back up by game code, it takes part again. In a world with
// nothing but dynamic bodies nothing falls out.
//
// A collider that leaves the world (disabled, deactivated, destroyed, or its body gone) ends its
// pairs with exit events: at the next dispatch, or within the running one when a callback removed
// it; a collider destroyed before that delivers them at its destruction, to the objects not being
// destroyed with it. Unloading the scene or shutting the engine down delivers none.
class PhysicsWorld : public PhysicsBackend {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world, created and installed on first use.
    static PhysicsWorld& Of(Engine& engine);
    static PhysicsWorld& Current();

    void Step(float seconds) override;
    void DispatchContacts() override;

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);  // default (0, -9.81, 0)

    // The collision matrix: layers a and b (0..31) neither collide nor trigger when ignored.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // The nearest collider on a layer of layerMask along the ray, within maxDistance; triggers are
    // skipped unless hitTriggers. Fills *hit when given and something was hit.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                 std::uint32_t layerMask = kAllLayers, RaycastHit* hit = nullptr, bool hitTriggers = false);
    // The colliders on layers of layerMask that overlap the sphere, each once, in a stable order.
    // Without movingBodies, colliders attached to a body that physics moves (not kinematic) are
    // left out before they are tested: a probe of the track does not pay for the racers and the
    // freed pieces it would throw away.
    std::vector<Ref<Collider>> OverlapSphere(const glm::vec3& center, float radius,
                                             std::uint32_t layerMask = kAllLayers, bool hitTriggers = false,
                                             bool movingBodies = true);

    // Pushes Transform and collider changes to the world now; steps and queries do it themselves.
    void SyncTransforms();

    // A run of queries with nothing moved or changed between them (a probe along the way ahead):
    // while one lives, only the first query of the world pushes the changes, the others see the
    // world as it left it.
    class QueryBatch {
    public:
        explicit QueryBatch(PhysicsWorld& world);
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;

    private:
        PhysicsWorld& world_;
    };

    long stepCount() const { return steps_; }
    // For benchmarks: the seconds Bullet's own step took within the last Step (the rest of Step
    // is the sync with the scene and the touching pairs).
    double lastBulletStepSeconds() const;
    int bodyCount() const;
    int colliderCount() const;

private:
    friend class BareBulletWorld;
    friend class Collider;
    friend class Rigidbody;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

    std::unique_ptr<BulletWorld> bullet_;
    std::unique_ptr<ContactEvents> contacts_;
    Engine* engine_ = nullptr;  // the engine that installed it, when known
    long steps_ = 0;
    std::uint64_t seenAttachments_ = ~0ull;  // the world's attachment count at the last step
};
