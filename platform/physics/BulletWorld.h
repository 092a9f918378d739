#pragma once

// Private to platform/physics: the one header that includes Bullet's main header, used only by
// the physics .cpp files (BulletWorldDetail.h adds what the BulletWorld*.cpp files share).
// Nothing outside this folder sees a bt* type.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

class BulletWorld;
class GameObject;
class PhysicsWorld;
struct BodyRecord;
struct ColliderRecord;
struct MeshParts;

// Frees the pieces of a mesh built in parts (BulletMeshParts.cpp).
struct MeshPartsDeleter {
    void operator()(MeshParts* parts) const;
};

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// The local poses of an object and its ancestors up to (not including) `stop`, as the world last
// saw them: when they differ, game code has moved, scaled or re-parented something. The start's
// change count (which counts its ancestors' changes too) tells at a glance that nothing was
// written since; after a write the links are compared by value, so that writing a pose it
// already had moves nothing.
class PoseChain {
public:
    bool Matches(const GameObject& start, const GameObject* stop);
    void Capture(const GameObject& start, const GameObject* stop);
    void Invalidate() { valid_ = false; }

private:
    struct Link {
        const GameObject* object;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    std::vector<Link> links_;
    const GameObject* start_ = nullptr;
    const GameObject* stop_ = nullptr;
    std::uint64_t changes_ = 0;  // the start's change count when last seen
    bool valid_ = false;
};

// What a Bullet collision object stands for; its user pointer points here.
enum class ObjectKind {
    Static,    // a collider without a body
    Body,      // a body's compound of solid convex colliders
    BodyPart,  // a trigger or concave mesh collider of a body, carried along with it
};

// What the per-step walks over Bullet's pairs read comes first, in the tag itself, so that a walk
// need not go on to the collider's record.
struct alignas(64) ObjectTag {
    ObjectKind kind = ObjectKind::Static;
    bool trigger = false;                // Static, BodyPart: its collider is a trigger
    bool reportContacts = false;         // and reports its overlaps with solids
    ColliderRecord* collider = nullptr;  // Static, BodyPart, and a Body that is one solid collider
    BodyRecord* body = nullptr;          // Body, BodyPart
    std::uint64_t colliderId = 0;        // the id of `collider`, when it names one

    // The tag of an object standing for `collider` (null for a compound body) and `body`.
    static ObjectTag For(ObjectKind kind, ColliderRecord* collider, BodyRecord* body);

    // The walk over the touching pairs reads the object, not the tag, for an object that names
    // its collider: what it needs is copied into the object's user indices, which lie next to its
    // user pointer. Copied again whenever the tag changes.
    static constexpr int kNamesCollider = 1, kIsTrigger = 2, kReportsContacts = 4;
    void Stamp(btCollisionObject& object) const;
    // The collider id a stamp holds (the flags are the object's user index 2).
    static std::uint64_t StampedId(const btCollisionObject& object) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(object.getUserIndex3())) << 32 |
               static_cast<std::uint32_t>(object.getUserIndex());
    }

    // For the narrowphase passes: the pose the object had at the last pass that looked at it, and
    // whether it has moved since the pass before. A trigger pair whose sides both stand where they
    // stood keeps its touching state without a narrowphase.
    long pass = -1;
    bool moved = true;
    // Its shape changed without the object moving (a child of a compound moved): its pairs are
    // tested again at the next pass.
    bool reshaped = false;
    btTransform pose = btTransform::getIdentity();
};

// The shape a collider was built with; a difference means it must be built again.
struct ShapeKey {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    glm::vec3 scale{1.0f};
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 1;
    std::uint64_t meshVersion = 0;
    bool hull = false;   // a mesh built as its convex hull
    bool parts = false;  // a mesh built as one piece per part
    bool operator==(const ShapeKey&) const = default;
};

// A record watches its object's Transform: the world looks at it again only when its pose, its
// layer or one of its component's settings changed (see BulletWorld::Queue).
struct ColliderRecord final : TransformWatcher {
    Collider* collider = nullptr;
    PhysicsWorld* world = nullptr;
    BulletWorld* bullet = nullptr;
    std::uint64_t id = 0;  // fresh for every time the collider enters a world; grows in join order
    ObjectTag tag;
    bool queued = false;   // to be looked at by the next sync
    size_t queueSlot = 0;  // in the queue, while queued

    void ObjectChanged() override;

    BodyRecord* body = nullptr;  // attached to, or null for a static collider
    int childIndex = -1;         // in the body's compound

    bool trigger = false;
    bool reportContacts = false;    // a trigger that reports its overlaps with solids as contacts
    bool ignoresOwnPieces = false;  // a trigger that does not meet the bodies beneath its object
    int layer = 0;
    float friction = 0.6f;
    float bounciness = 0.0f;

    ShapeKey key;
    bool keyValid = false;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<MeshParts, MeshPartsDeleter> parts;  // the pieces `shape` holds, for a mesh in parts
    std::unique_ptr<btCollisionShape> shape;             // null for an empty mesh
    // Its own collision object: for a static collider, or a body part carried along.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;

    PoseChain chain;    // up to the root (static) or the body's object (attached)
    btTransform local;  // attached: the pose in the body's frame
    bool warnedLayer = false;
    bool warnedHull = false;
    bool warnedDirection = false;
};

struct BodyRecord final : TransformWatcher {
    Rigidbody* rb = nullptr;
    PhysicsWorld* world = nullptr;
    BulletWorld* bullet = nullptr;
    std::uint64_t id = 0;  // grows in join order, as for colliders
    ObjectTag tag;
    bool queued = false;      // to be looked at by the next sync
    bool revisit = false;     // listed to be rebuilt or have its parts placed by this sync
    bool pushQueued = false;  // listed for the next step's pushes
    std::uint64_t mark = 0;   // taken into a list being built once (see BulletWorld::mark_)
    size_t queueSlot = 0, pushSlot = 0, revisitSlot = 0;  // in those lists, while listed

    void ObjectChanged() override;

    std::vector<ColliderRecord*> colliders;   // attached, in the order they attached
    std::vector<ColliderRecord*> solids;      // in compound child order
    std::unique_ptr<btCollisionShape> shape;  // compound, or empty; null when direct
    // One solid collider where the body is: the body uses that collider's own shape, which spares
    // Bullet a compound around it in every pair.
    bool direct = false;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool dirty = true;  // shape, mass or flags must be built again

    PoseChain chain;
    glm::vec3 scale{1.0f};
    int depth = 0;             // in the hierarchy: parents are written back before their children
    std::uint32_t layers = 0;  // the layer bits of the solid colliders

    // The settings the Bullet body was built with.
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    RigidbodyConstraints constraints;
    CollisionDetection detection = CollisionDetection::Discrete;
    glm::vec3 centerOfMass{0.0f};

    // A kinematic body's velocity from its last two poses, as Bullet worked it out last: while
    // the body stands where it stood, the same poses give the same velocity.
    struct KinematicState {
        bool valid = false;
        btScalar step = 0;
        btTransform pose = btTransform::getIdentity();
        btVector3 linear{0, 0, 0};
        btVector3 angular{0, 0, 0};
    } kinematicState;

    // The body's pose when its trigger and mesh parts were last put in place around it.
    bool partsPlaced = false;
    btTransform partsFrame = btTransform::getIdentity();
    int partCount = 0;  // trigger and mesh colliders carried along as objects of their own

    glm::vec3 preStepVelocity{0.0f};
    bool moved = false;  // by MovePosition/MoveRotation this step
    // Fell far below everything that holds still (see PhysicsWorld): asleep and out of every pair
    // until game code wakes it.
    bool fallen = false;
    bool built = false;
    bool warnedMass = false;
};

// A record's place in an order (see bullet_world::SortRecords).
struct RecordKey {
    std::uint64_t major;
    std::uint64_t minor;
    void* record;
};

// A collider pair that touches after a step, ordered by record id (a < b).
struct TouchingPair {
    std::uint64_t idA = 0, idB = 0;  // the ids of its colliders, the pair's key (idA < idB)
    // The colliders' records, filled on demand (BulletWorld::FillSides).
    ColliderRecord* a = nullptr;
    ColliderRecord* b = nullptr;
    bool trigger = false;
    // A trigger pair in which a reporting trigger overlaps a solid: 1 when a reports, 2 when b
    // does; its points are then filled as for a solid pair.
    int reporter = 0;
    // Only a pair that begins to touch needs its points and velocity: they are filled on demand
    // (BulletWorld::FillContact), from the keys of its touches in [keyBegin, keyEnd).
    std::uint32_t keyBegin = 0;
    std::uint32_t keyEnd = 0;
    std::vector<ContactPoint> points;  // seen from a
    glm::vec3 relativeVelocity{0.0f};  // b's body velocity minus a's
};

// The Bullet world and the records of every collider and body in it. Its members are defined in
// BulletWorld.cpp (set-up, joining and leaving, the step and its touching pairs, gravity and
// layers), BulletShapes.cpp, BulletBodySync.cpp and BulletQueries.cpp.
class BulletWorld {
public:
    explicit BulletWorld(PhysicsWorld& owner);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    // Brings the Bullet side up to date with the components and Transforms.
    void Sync();
    // A record whose component settings, Transform or layer changed: the next sync looks at it.
    // A sync looks at the queued records alone, in join order (the order a walk over every record
    // would meet them), except after a body joined or left, when it looks at every record.
    void Queue(ColliderRecord& c);
    void Queue(BodyRecord& b);
    // A body with a push, a move or a new velocity for the next step (see Step).
    void QueuePush(BodyRecord& b);
    // Queries sync once between these (see PhysicsWorld::QueryBatch); batches may nest.
    void BeginQueryBatch() { ++batches_; }
    void EndQueryBatch() {
        if (--batches_ == 0) batchSynced_ = false;
    }
    void Step(float seconds);
    // The touching pairs after the last step, in id order; valid until the next call, and
    // until then FillSides fills a pair's records, and FillContact its records, points and
    // relative velocity.
    std::vector<TouchingPair>& CollectTouching();
    void FillSides(TouchingPair& pair) const;
    void FillContact(TouchingPair& pair) const;

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 std::uint32_t layerMask, RaycastHit* hit, bool hitTriggers);
    std::vector<Ref<Collider>> OverlapSphere(const glm::vec3& center, float radius, std::uint32_t layerMask,
                                             bool hitTriggers, bool movingBodies);

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool LayersCollide(int a, int b) const { return (collides_[a] >> b) & 1u; }
    bool LayerSetsCollide(std::uint32_t a, std::uint32_t b) const;
    // While the world writes the poses of the bodies the step moved: the colliders attached to a
    // body keep their place in it, so its writes need not queue them.
    bool writingBack() const { return writingBack_; }
    // The body whose pose WriteBack is writing at the moment, if any.
    const BodyRecord* writing() const { return writing_; }

    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    // Grows whenever a collider joins a body or leaves one.
    std::uint64_t attachmentChanges() const { return attachmentChanges_; }
    double lastStepSeconds() const { return lastStepSeconds_; }
    btDiscreteDynamicsWorld& bulletWorld() { return *world_; }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }

    // The Bullet body of a Rigidbody in a world, or null.
    static btRigidBody* BulletBody(const Rigidbody& rb);
    // The collider that a collision object (and for a body, its compound child) stands for.
    ColliderRecord* ColliderAt(const btCollisionObject* object, int childIndex) const;
    bool PassesMask(const ColliderRecord& c, std::uint32_t layerMask, bool hitTriggers) const;
    // Whether a query may look at the collision object at all.
    bool MayHit(const btCollisionObject* object, std::uint32_t layerMask, bool hitTriggers) const;

private:
    class LayerFilter;

    void SyncBody(BodyRecord& b);
    // A body to be rebuilt or have its parts placed at the end of this sync.
    void Revisit(BodyRecord& b);
    void Forget(ColliderRecord& c);
    void Forget(BodyRecord& b);
    void SyncCollider(ColliderRecord& c, bool reresolve);
    BodyRecord* FindBody(const GameObject& object) const;
    void Attach(ColliderRecord& c, BodyRecord* body);
    void Detach(ColliderRecord& c);
    void BuildShape(ColliderRecord& c, const ColliderShape& shape, const ShapeKey& key);
    void BuildMeshParts(ColliderRecord& c, const ColliderShape& shape, const ShapeKey& key);
    // Rebuilds only the changed pieces of a static mesh in parts, in place; false when the change
    // needs the whole shape built again.
    bool UpdateMeshParts(ColliderRecord& c, const ColliderShape& shape, const ShapeKey& key);
    ShapeKey MakeKey(ColliderRecord& c, const ColliderShape& shape, const glm::vec3& scale);
    void BuildStatic(ColliderRecord& c);
    void MoveStatic(ColliderRecord& c);
    void RemoveObject(ColliderRecord& c, bool wakeNeighbours = true);
    void RebuildBody(BodyRecord& b);
    void TakeOut(BodyRecord& b, bool wakeNeighbours = true);
    void PlaceParts(BodyRecord& b);
    void ApplyPending(BodyRecord& b, float seconds);
    void WriteBack();
    void SyncForQuery();
    void WakeBodiesNear(const btVector3& min, const btVector3& max);
    // Parks the dynamic bodies that fell out of the world, and lets the woken ones back in.
    void ParkFallen();
    void UnparkWoken();
    float LowestStill() const;
    void RefreshAll();
    int ValidLayer(ColliderRecord& c, int layer);

    btTransform ColliderFrame(const ColliderRecord& c) const;
    btTransform BodyFrame(const BodyRecord& b) const;
    glm::vec3 ReportVelocity(const ColliderRecord& c) const;

    PhysicsWorld& owner_;
    std::array<std::uint32_t, kLayerCount> collides_;
    std::uint64_t nextId_ = 1;
    std::uint64_t generation_ = 0;  // bumped when a body joins or leaves
    std::uint64_t syncedGeneration_ = ~0ull;

    // The destructor takes every object out of the world before anything here is freed.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    class PassDispatcher;
    class DynamicsWorld;
    std::unique_ptr<PassDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<LayerFilter> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    // CollectTouching's lists, kept to reuse their memory. A touch is a pair's first touching
    // point in one manifold; FillContact finds the pair's other points of that manifold from it.
    struct Touch {
        ColliderRecord* a;  // null where the objects' tags name them (see FillSides)
        ColliderRecord* b;
        bool trigger;
        int reporter;
        bool hasPoint;
        bool swapped;  // a is Bullet's body 1
        bool whole;    // every touching point of the manifold is the pair's (one collider a side)
        float threshold;
        const btPersistentManifold* manifold;
        int point;
    };
    std::vector<Touch> touches_;
    std::vector<const btPersistentManifold*> withPoints_;  // the manifolds with points
    // The ids of each touch's pair, at the touch's place, kept apart for the sort.
    struct TouchKey {
        std::uint64_t a;
        std::uint64_t b;
    };
    std::vector<TouchKey> touchKeys_;
    // The touches in pair order: by `key`, which is the same for the touches of one pair, and
    // then in the order found; `index` is the touch's place in touches_ and touchKeys_.
    struct OrderedTouch {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<OrderedTouch> ordered_, orderedScratch_;
    void SortTouchKeys();
    std::vector<TouchingPair> touching_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    // What the next sync looks at (see Queue), and the lists it works through, kept for their
    // memory.
    std::vector<ColliderRecord*> queuedColliders_, syncingColliders_;
    std::vector<BodyRecord*> queuedBodies_, syncingBodies_;
    std::vector<BodyRecord*> revisits_;
    // The bodies with trigger or mesh parts, whose parts follow them at every sync; listed again
    // when a body is rebuilt or leaves.
    std::vector<BodyRecord*> partBodies_;
    bool partBodiesListed_ = false;
    bool syncAll_ = false;  // the next sync looks at every record
    std::uint64_t attachmentChanges_ = 0;
    // The bodies awake at the end of the last step, in Bullet's order (see DynamicsWorld), and the
    // ones moved by MovePosition/MoveRotation in it: the only ones a step can have moved.
    std::vector<BodyRecord*> awake_;
    std::vector<BodyRecord*> moved_;
    // The bodies with something for the next step, those that went into the last step awake, and
    // the list a step works through.
    std::vector<BodyRecord*> pushes_, stepped_, pushing_;
    std::uint64_t mark_ = 0;         // a new mark for each list built from several, to take each body once
    std::vector<BodyRecord*> left_;  // bodies that left since the last step (see Forget)
    // The kinematic bodies in the world, listed again when a body joins or leaves it.
    std::vector<btRigidBody*> kinematicBodies_;
    bool kinematicListed_ = false;
    std::vector<RecordKey> sortKeys_;                  // for bullet_world::SortRecords
    std::vector<BodyRecord*> written_, shallowFirst_;  // WriteBack's lists, kept for their memory
    bool writingBack_ = false;
    const BodyRecord* writing_ = nullptr;
    int batches_ = 0;
    bool batchSynced_ = false;
    // The height under which a body counts as fallen, as last worked out; worked out again when
    // a body is found under it.
    float fallLimit_ = -std::numeric_limits<float>::infinity();
    std::uint64_t fallLimitGeneration_ = ~0ull;
    std::uint64_t stillGeneration_ = 0;  // bumped when a static collider joins or leaves
    std::vector<BodyRecord*> fallCandidates_;
    // The fallen bodies, so that a step looks at these alone.
    std::vector<BodyRecord*> fallen_;
    double lastStepSeconds_ = 0.0;  // of stepSimulation alone
};
