#pragma once

// Private to platform/physics: turns the touching pairs of each step into enter, stay and exit
// events, keeps them until the dispatch after the step, and delivers them. The pairs are kept in
// one array in key order, which the step's touching pairs (in the same order) are merged with.

#include <compare>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsTypes.h"

class Collider;
class GameObject;
struct TouchingPair;

class ContactEvents {
public:
    // After a step: the pairs touching now, in id order. Unless attachments changed (a collider
    // joined another body or left one) since the last step, the sides of the pairs known so far
    // are as they were. `fill` fills a pair's records, and with `points` set also its points and
    // velocity; it is called for the pairs that begin to touch, and for every pair after a change
    // of attachments.
    void StepFinished(std::vector<TouchingPair>& touching, bool attachmentsChanged,
                      const std::function<void(TouchingPair&, bool points)>& fill);
    // A collider (by its record id) left the world: its announced pairs end with exit events.
    void ColliderLeft(std::uint64_t id);
    // The collider is being destroyed: its queued events go now (exits only, to objects that are
    // not being destroyed) when deliver is set, else they are dropped.
    void ColliderDestroyed(const Collider& collider, bool deliver);
    void Dispatch();

private:
    enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };
    struct Key {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct Side {
        Ref<Collider> collider;
        Ref<GameObject> bodyObject;  // the object of its Rigidbody, when that is another object
    };
    struct Pair {
        Key key;
        Side a, b;
        bool trigger = false;
        int reporter = 0;        // a reporting trigger over a solid: 1 = a, 2 = b (see Collider)
        bool announced = false;  // its enter has been delivered
    };
    struct Event {
        Kind kind = Kind::TriggerEnter;
        Key key;
        Side a, b;
        int reportTo = 0;  // a contact report for one side only: 1 = a, 2 = b; 0 for both sides
        std::vector<ContactPoint> points;  // seen from a
        glm::vec3 relativeVelocity{0.0f};  // b's minus a's
    };

    static bool Ends(Kind kind) { return kind == Kind::TriggerExit || kind == Kind::CollisionExit; }
    // The events that end an announced pair: its exit, and the report's exit when it has one.
    static void ExitsOf(const Key& key, const Pair& pair, std::vector<Event>& out);
    void Deliver(const Event& event, bool spareTheDying);
    void Send(const Side& self, const Side& other, const Event& event, bool sideA, bool spareTheDying,
              bool ownObjectOnly);

    // The pair of a key, or null.
    Pair* Find(const Key& key);

    std::vector<Pair> pairs_;   // in key order
    std::vector<Pair> merged_;  // the next pairs_, reused from step to step
    std::vector<Event> queue_;
    std::vector<Event> changed_, ended_, enters_;  // StepFinished's lists
    std::vector<Key> stays_;
    size_t next_ = 0;      // the first event of queue_ not delivered yet
    size_t findHint_ = 0;  // where Find looks first
};
