#include "platform/physics/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletWorldDetail.h"

// The world itself: its set-up, the colliders and bodies joining and leaving, the step and the
// pairs touching after it, gravity and the layer matrix. Shapes, the sync of bodies with their
// Transforms and the queries have files of their own.

using bullet_world::IsDynamic;
using bullet_world::IsMoving;
using bullet_world::IsTrigger;
using bullet_world::SameBits;
using bullet_world::TagOf;

namespace {

// Solid colliders closer than this count as touching, so that a body resting on the ground
// keeps its contact while the solver lets it hover a little.
constexpr float kContactOffset = 0.01f;

// How far below the lowest collider that holds still a dynamic body has left the game.
constexpr float kFallDepth = 30.0f;
// How far above that depth a fallen body must be put to take part again: the stopped pieces of a
// pile nudge each other by millimetres when one of them is woken, which is not a putting back.
constexpr float kPutBackHeight = 1.0f;
// How long a body stays slow, or a kinematic body still, before it falls asleep.
constexpr float kRestBeforeSleep = 0.5f;

const ColliderRecord* RecordOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<const ColliderRecord*>(shape->getUserPointer()) : nullptr;
}

// A body beneath a trigger's own object that the trigger does not meet (see Collider).
bool OwnPiece(const ObjectTag& trigger, const ObjectTag& other) {
    if (!IsTrigger(trigger) || !other.body || !trigger.collider->ignoresOwnPieces) return false;
    const GameObject* holder = trigger.collider->collider->gameObject();
    const GameObject* piece = other.kind == ObjectKind::Body ? other.body->rb->gameObject()
                                                             : other.collider->collider->gameObject();
    for (const GameObject* o = piece->parent(); o; o = o->parent())
        if (o == holder) return true;
    return false;
}
std::uint32_t LayerBits(const ObjectTag& t) {
    return t.kind == ObjectKind::Body ? t.body->layers : (1u << t.collider->layer);
}

// Compound children of one body may sit on different layers; Bullet asks here per child pair.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    const ColliderRecord* ra = RecordOfShape(a);
    const ColliderRecord* rb = RecordOfShape(b);
    if (!ra || !rb) return true;
    return ra->bullet->LayersCollide(ra->layer, rb->layer);
}

const ColliderRecord* MaterialOf(const btCollisionObjectWrapper* wrap) {
    if (const ColliderRecord* r = RecordOfShape(wrap->getCollisionShape())) return r;
    const ObjectTag* tag = TagOf(wrap->getCollisionObject());
    return tag ? tag->collider : nullptr;  // a triangle of a mesh collider
}

// Friction and bounciness per collider, also for the children of a compound.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int) {
    const ColliderRecord* r0 = MaterialOf(wrap0);
    const ColliderRecord* r1 = MaterialOf(wrap1);
    float f0 = r0 ? r0->friction : 0.6f, f1 = r1 ? r1->friction : 0.6f;
    float b0 = r0 ? r0->bounciness : 0.0f, b1 = r1 ? r1->bounciness : 0.0f;
    point.m_combinedFriction = 0.5f * (f0 + f1);
    point.m_combinedRestitution = 0.5f * (b0 + b1);
    return true;
}

}  // namespace

// Counts the narrowphase passes, and skips the pairs that cannot have changed since the last one.
class BulletWorld::PassDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    long pass = 0;

    // Whether the object has moved since the pass before this one; looked at once a pass.
    static bool Moved(btCollisionObject& object, long pass) {
        auto* tag = static_cast<ObjectTag*>(object.getUserPointer());
        if (!tag) return true;
        if (tag->pass != pass) {
            const btTransform& now = object.getWorldTransform();
            // Not looked at by the pass before: none of its pairs is older than this pass.
            tag->moved = tag->reshaped || tag->pass != pass - 1 || !(now == tag->pose);
            tag->pose = now;
            tag->pass = pass;
            tag->reshaped = false;
        }
        return tag->moved;
    }

    // A trigger pair changes nothing in the simulation, only its touching state, which cannot
    // change while neither side moves: its manifold from the last narrowphase stays as it is. Solid
    // pairs always go through, so that the solver sees exactly what it would see otherwise.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // The objects' stamps tell a trigger pair without their tags (see ObjectTag::Stamp); an
        // object of the world's has one.
        int flags0 = object0->getUserIndex2(), flags1 = object1->getUserIndex2();
        if (flags0 >= 0 && flags1 >= 0 && ((flags0 | flags1) & ObjectTag::kIsTrigger)) {
            long pass = static_cast<PassDispatcher&>(dispatcher).pass;
            bool moved0 = Moved(*object0, pass);
            bool moved1 = Moved(*object1, pass);
            if (pair.m_algorithm && !moved0 && !moved1) return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }
};

// Bullet works out every awake kinematic body's velocity from its last two poses before each
// step. A body that stands still has the same two poses step after step: it gets the velocity
// worked out the last time, bit for bit, without the rotation arithmetic.
class BulletWorld::DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Filled at the end of every step: the bodies awake after it.
    std::vector<BodyRecord*>* awake = nullptr;

    // Bullet predicts every dynamic body's pose at the start of a step, asleep or not, and damps
    // its velocity first. A sleeping body stays where it is in this step (should an awake one wake
    // it, the solver and the integration take its pose and velocity as they stand), and nothing
    // reads the prediction before the next step makes a new one; and the world's bodies have no
    // damping of Bullet's (drag is applied by the world), so damping multiplies by one.
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0) body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }

    // Bullet's walk over the bodies at the end of the step, which also notes the awake ones:
    // what was asleep throughout cannot have moved or fallen.
    void synchronizeMotionStates() override {
        awake->clear();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isActive()) continue;
            synchronizeSingleMotionState(body);
            if (const ObjectTag* tag = TagOf(body); tag && tag->kind == ObjectKind::Body)
                awake->push_back(tag->body);
        }
    }

    // The world's kinematic bodies, listed by BulletWorld before each step: Bullet would look at
    // every body to find them (each body's velocity is worked out on its own, in any order).
    const std::vector<btRigidBody*>* kinematic = nullptr;

    void saveKinematicState(btScalar timeStep) override {
        for (btRigidBody* body : *kinematic) {
            if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
            const ObjectTag* tag = TagOf(body);
            if (!tag || tag->kind != ObjectKind::Body || timeStep == btScalar(0) || body->getMotionState()) {
                body->saveKinematicState(timeStep);
                continue;
            }
            BodyRecord::KinematicState& saved = tag->body->kinematicState;
            const btTransform& pose = body->getWorldTransform();
            if (saved.valid && saved.step == timeStep && SameBits(pose, saved.pose) &&
                SameBits(body->getInterpolationWorldTransform(), saved.pose)) {
                body->setLinearVelocity(saved.linear);
                body->setAngularVelocity(saved.angular);
                body->setInterpolationLinearVelocity(saved.linear);
                body->setInterpolationAngularVelocity(saved.angular);
                continue;
            }
            bool still = SameBits(pose, body->getInterpolationWorldTransform());
            body->saveKinematicState(timeStep);
            saved.valid = still;
            saved.step = timeStep;
            saved.pose = pose;
            saved.linear = body->getLinearVelocity();
            saved.angular = body->getAngularVelocity();
        }
    }
};

std::string bullet_world::PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

class BulletWorld::LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const BulletWorld& world) : world_(world) {}

    // Which pairs Bullet looks at: see PhysicsWorld for the rules.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const ObjectTag* a = TagOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const ObjectTag* b = TagOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        if (!a || !b) return true;
        if (a->body && a->body == b->body) return false;
        if ((a->body && a->body->fallen) || (b->body && b->body->fallen)) return false;
        if (IsTrigger(*a) || IsTrigger(*b)) {
            if (!IsMoving(*a) && !IsMoving(*b)) return false;
            if (OwnPiece(*a, *b) || OwnPiece(*b, *a)) return false;
        } else if (!IsDynamic(*a) && !IsDynamic(*b)) {
            return false;
        }
        return world_.LayerSetsCollide(LayerBits(*a), LayerBits(*b));
    }

private:
    const BulletWorld& world_;
};

BulletWorld::BulletWorld(PhysicsWorld& owner) : owner_(owner) {
    collides_.fill(0xFFFFFFFFu);
    // Bullet fills pools of 4096 contact manifolds and pair algorithms up front (about 4 MB
    // resident from the first frame); most levels touch a few hundred, and past the pool Bullet
    // takes from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<PassDispatcher>(configuration_.get());
    dispatcher_->setNearCallback(PassDispatcher::NearCallback);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto world = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                 configuration_.get());
    world->awake = &awake_;
    world->kinematic = &kinematicBodies_;
    world_ = std::move(world);
    filter_ = std::make_unique<LayerFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Overlaps are pushed apart without adding speed, so a body that lands stays down instead of
    // hopping off the ground and back (which would also end and restart its contact).
    world_->getSolverInfo().m_splitImpulse = 1;
    world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    // Six solver passes a step settle a racer on the ground and the loose pieces of an obstacle
    // as well as Bullet's ten did (every level still plays the same way), for a tenth less work.
    world_->getSolverInfo().m_numIterations = 6;
    // Static colliders are moved by Sync, which updates their bounds itself.
    world_->setForceUpdateAllAabbs(false);
    // Bullet keeps these as plain functions; they only read the records the shapes point to.
    gCompoundChildShapePairCallback = ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
    gContactAddedCallback = CombineMaterials;
    gDeactivationTime = kRestBeforeSleep;
}

BulletWorld::~BulletWorld() {
    for (auto& b : bodies_) {
        TakeOut(*b, false);
        b->rb->transform().RemoveWatcher(*b);
        b->rb->record_ = nullptr;
    }
    for (auto& c : colliders_) {
        RemoveObject(*c, false);
        c->collider->transform().RemoveWatcher(*c);
        c->collider->record_ = nullptr;
    }
    world_.reset();
}

void ColliderRecord::ObjectChanged() {
    // What the world writes back is a body's object, at or above every collider attached to it.
    if (body && bullet->writingBack()) return;
    bullet->Queue(*this);
}

void BodyRecord::ObjectChanged() {
    // Its own pose, written back from its Bullet body, is what the body already holds; a body
    // below it still follows the write at the next sync.
    if (bullet->writing() == this) return;
    bullet->Queue(*this);
}

void BulletWorld::Queue(ColliderRecord& c) {
    bullet_world::Enlist(c, c.queued, c.queueSlot, queuedColliders_);
}

void BulletWorld::Queue(BodyRecord& b) {
    bullet_world::Enlist(b, b.queued, b.queueSlot, queuedBodies_);
}

void BulletWorld::QueuePush(BodyRecord& b) {
    bullet_world::Enlist(b, b.pushQueued, b.pushSlot, pushes_);
}

void BulletWorld::Forget(ColliderRecord& c) {
    c.collider->transform().RemoveWatcher(c);
    // A queue's slot is emptied, not erased: a level's teardown would walk the queue once per
    // record that leaves.
    if (c.queued) queuedColliders_[c.queueSlot] = nullptr;
    std::erase(syncingColliders_, &c);
}

void BulletWorld::Forget(BodyRecord& b) {
    b.rb->transform().RemoveWatcher(b);
    if (b.queued) queuedBodies_[b.queueSlot] = nullptr;
    if (b.pushQueued) pushes_[b.pushSlot] = nullptr;
    std::erase(syncingBodies_, &b);
    std::erase(revisits_, &b);
    std::erase(moved_, &b);
    std::erase(pushing_, &b);
    // The step's lists of awake bodies are long: a level's teardown would walk them once per
    // body. The next step drops the bodies that left from them at once (nothing new joins these
    // lists before that, so no record that takes a freed one's place is dropped by mistake).
    left_.push_back(&b);
    partBodiesListed_ = false;
}

void BulletWorld::Add(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->world = &owner_;
    record->bullet = this;
    record->id = nextId_++;
    collider.record_ = record.get();
    collider.transform().AddWatcher(*record);
    Queue(*record);
    colliders_.push_back(std::move(record));
}

void BulletWorld::Remove(Collider& collider) {
    ColliderRecord* c = collider.record_;
    if (!c) return;
    Detach(*c);
    RemoveObject(*c);
    Forget(*c);
    collider.record_ = nullptr;
    std::erase_if(colliders_, [c](const auto& r) { return r.get() == c; });
}

void BulletWorld::Add(Rigidbody& rb) {
    auto record = std::make_unique<BodyRecord>();
    record->rb = &rb;
    record->world = &owner_;
    record->bullet = this;
    record->id = nextId_++;
    rb.record_ = record.get();
    rb.transform().AddWatcher(*record);
    Queue(*record);
    bodies_.push_back(std::move(record));
    ++generation_;
}

void BulletWorld::Remove(Rigidbody& rb) {
    BodyRecord* b = rb.record_;
    if (!b) return;
    if (b->body) {
        rb.velocity_ = ToGlm(b->body->getLinearVelocity());
        rb.angularVelocity_ = ToGlm(b->body->getAngularVelocity());
    }
    TakeOut(*b);
    // Its colliders find another body, or become static, at the next sync.
    for (ColliderRecord* c : b->colliders) {
        RemoveObject(*c);
        c->body = nullptr;
        c->childIndex = -1;
        c->keyValid = false;
        c->chain.Invalidate();
        Queue(*c);
    }
    if (!b->colliders.empty()) ++attachmentChanges_;
    b->colliders.clear();
    Forget(*b);
    rb.record_ = nullptr;
    std::erase(fallen_, b);
    std::erase_if(bodies_, [b](const auto& r) { return r.get() == b; });
    ++generation_;
}

btRigidBody* BulletWorld::BulletBody(const Rigidbody& rb) {
    return rb.record_ ? rb.record_->body.get() : nullptr;
}

void BulletWorld::Step(float seconds) {
    Sync();
    batchSynced_ = false;
    // A body asleep since before the last step, with nothing pushed, has nothing to apply: its
    // velocity is zero (Bullet zeroes it at every step it sleeps through) and stays so. The rest
    // are looked at: the ones pushed, moved or given a velocity, the ones awake after the last
    // step, and the ones that went into it awake (they may have fallen asleep).
    if (!left_.empty()) {
        std::sort(left_.begin(), left_.end(), std::less<>());
        auto gone = [this](BodyRecord* b) {
            return std::binary_search(left_.begin(), left_.end(), b, std::less<>());
        };
        std::erase_if(awake_, gone);
        std::erase_if(stepped_, gone);
        left_.clear();
    }
    std::erase(pushes_, nullptr);
    // Each body is visited once, in any order: what ApplyPending does to one body does not touch
    // another. Only the bounds of the moved ones go to the broadphase, whose tree takes its shape
    // from the order of its updates, and so they are updated afterwards, in join order.
    std::vector<BodyRecord*>& pushing = pushing_;
    pushing.clear();
    ++mark_;
    for (auto* list : {&pushes_, &awake_, &stepped_})
        for (BodyRecord* b : *list)
            if (b->mark != mark_) {
                b->mark = mark_;
                pushing.push_back(b);
            }
    for (BodyRecord* b : pushes_) b->pushQueued = false;
    pushes_.clear();
    stepped_.clear();
    for (BodyRecord* b : pushing) {
        if (!b->inWorld) continue;
        ApplyPending(*b, seconds);
        if (b->body->isActive()) stepped_.push_back(b);
    }
    bullet_world::SortRecords(moved_, sortKeys_, bullet_world::ById);
    for (BodyRecord* b : moved_) {
        world_->updateSingleAabb(b->body.get());
        PlaceParts(*b);
    }
    pushing.clear();
    UnparkWoken();
    if (!kinematicListed_) {
        kinematicBodies_.clear();
        for (auto& b : bodies_)
            if (b->inWorld && b->kinematic) kinematicBodies_.push_back(b->body.get());
        kinematicListed_ = true;
    }
    // One step of exactly this length: the engine's accumulator owns the rest.
    ++dispatcher_->pass;
    auto start = std::chrono::steady_clock::now();
    world_->stepSimulation(seconds, 0);
    lastStepSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ParkFallen();
    WriteBack();
}

float BulletWorld::LowestStill() const {
    float lowest = std::numeric_limits<float>::infinity();
    const btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const ObjectTag* tag = TagOf(objects[i]);
        if (tag && tag->body && !tag->body->kinematic) continue;
        if (const btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle())
            lowest = std::min(lowest, static_cast<float>(proxy->m_aabbMin.y()));
    }
    // Nothing holds still: nothing can fall out of such a world.
    return std::isfinite(lowest) ? lowest : -std::numeric_limits<float>::infinity();
}

// Debris knocked off the track falls for ever, and a stack of it falls together, touching all
// the way down: Bullet would go on stepping it and testing its pairs. Far below everything that
// stays put, nothing it meets can matter any more, so it is stopped there, asleep, out of every
// pair.
void BulletWorld::ParkFallen() {
    if (fallLimitGeneration_ != stillGeneration_ + generation_) {
        fallLimit_ = LowestStill() - kFallDepth;
        fallLimitGeneration_ = stillGeneration_ + generation_;
    }
    // Only a body awake after the step can have fallen; looked at in join order.
    fallCandidates_.clear();
    for (BodyRecord* b : awake_) {
        if (b->kinematic || !b->inWorld || b->fallen) continue;
        btVector3 min, max;
        b->body->getAabb(min, max);
        if (max.y() < fallLimit_) fallCandidates_.push_back(b);
    }
    if (fallCandidates_.empty()) return;
    bullet_world::SortRecords(fallCandidates_, sortKeys_, bullet_world::ById);
    // Moving kinematic bodies may have gone lower since the limit was worked out.
    fallLimit_ = LowestStill() - kFallDepth;
    btOverlappingPairCache* pairs = world_->getBroadphase()->getOverlappingPairCache();
    for (BodyRecord* b : fallCandidates_) {
        btVector3 min, max;
        b->body->getAabb(min, max);
        if (!(max.y() < fallLimit_)) continue;
        b->rb->Sleep();
        b->fallen = true;
        fallen_.push_back(b);
        pairs->cleanProxyFromPairs(b->body->getBroadphaseHandle(), dispatcher_.get());
        for (ColliderRecord* c : b->colliders) {
            if (!c->objectInWorld || c->tag.kind != ObjectKind::BodyPart) continue;
            c->object->forceActivationState(ISLAND_SLEEPING);
            pairs->cleanProxyFromPairs(c->object->getBroadphaseHandle(), dispatcher_.get());
        }
    }
}

// Game code woke a fallen body: put back above the limit, it takes part again; pushed where it
// lies, or nudged by a neighbour, it stays stopped.
void BulletWorld::UnparkWoken() {
    if (fallen_.empty()) return;
    for (BodyRecord* b : fallen_) {
        // One taken out of the world since it fell is no longer fallen.
        if (!b->fallen || !b->body->isActive()) continue;
        btVector3 min, max;
        b->body->getAabb(min, max);
        if (max.y() < fallLimit_ + kPutBackHeight) {
            b->rb->Sleep();
            continue;
        }
        b->fallen = false;
        world_->refreshBroadphaseProxy(b->body.get());
        for (ColliderRecord* c : b->colliders) {
            if (!c->objectInWorld || c->tag.kind != ObjectKind::BodyPart) continue;
            c->object->forceActivationState(DISABLE_DEACTIVATION);
            world_->refreshBroadphaseProxy(c->object.get());
        }
    }
    std::erase_if(fallen_, [](const BodyRecord* b) { return !b->fallen; });
}

void BulletWorld::WakeBodiesNear(const btVector3& min, const btVector3& max) {
    // The broadphase knows what lies near; each candidate is tested against its body's own bounds,
    // as a walk over every body would.
    struct Waker : btBroadphaseAabbCallback {
        btVector3 min, max;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            const ObjectTag* tag = TagOf(object);
            // Kinematic bodies too: a resting piece must see a volume that moved off it.
            if (!tag || tag->kind != ObjectKind::Body || !tag->body->inWorld || object->isActive())
                return true;
            btVector3 bmin, bmax;
            tag->body->body->getAabb(bmin, bmax);
            if (TestAabbAgainstAabb2(min, max, bmin, bmax)) tag->body->body->activate(true);
            return true;
        }
    } waker;
    waker.min = min;
    waker.max = max;
    world_->getBroadphase()->aabbTest(min, max, waker);
}

glm::vec3 BulletWorld::ReportVelocity(const ColliderRecord& c) const {
    if (!c.body || !c.body->inWorld) return glm::vec3(0.0f);
    return c.body->kinematic ? ToGlm(c.body->body->getLinearVelocity()) : c.body->preStepVelocity;
}

std::vector<TouchingPair>& BulletWorld::CollectTouching() {
    // From the objects' stamps (see ObjectTag::Stamp).
    auto reports = [](int self, int other) {
        return (self & ObjectTag::kIsTrigger) && (self & ObjectTag::kReportsContacts) &&
               !(other & ObjectTag::kIsTrigger);
    };
    // The collider a contact point of a compound body's manifold stands for, and its id.
    auto colliderAt = [this](const btCollisionObject* object, const ObjectTag& tag, int child,
                             std::uint64_t& id) -> ColliderRecord* {
        if (tag.collider) {
            id = tag.colliderId;
            return tag.collider;
        }
        ColliderRecord* c = ColliderAt(object, child);
        if (c) id = c->id;
        return c;
    };
    std::vector<Touch>& touches = touches_;
    touches.clear();
    touchKeys_.clear();
    int manifolds = dispatcher_->getNumManifolds();
    btPersistentManifold* const* manifoldAt = dispatcher_->getInternalManifoldPointer();
    // The manifolds lie far apart, and each leads on to its two objects: the walk would wait on
    // memory at every link. So what it reads is asked for ahead of it: first the manifolds' own
    // fields, in a pass that lists the ones with points (about half), then, walking that list,
    // their first points (which most often decide a pair) and their objects.
    const std::ptrdiff_t stampOffset = bullet_world::UserPointerOffset();
    std::vector<const btPersistentManifold*>& withPoints = withPoints_;
    withPoints.resize(static_cast<std::size_t>(manifolds));
    std::size_t listed = 0;
    for (int i = 0; i < manifolds; ++i) {
        if (i + 16 < manifolds)
            __builtin_prefetch(&manifoldAt[i + 16]->getContactPoint(MANIFOLD_CACHE_SIZE - 1) + 1);
        withPoints[listed] = manifoldAt[i];
        listed += manifoldAt[i]->getNumContacts() > 0;
    }
    withPoints.resize(listed);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i + 4 < listed) {
            const btPersistentManifold* next = withPoints[i + 4];
            __builtin_prefetch(&next->getContactPoint(0).m_distance1);
            __builtin_prefetch(reinterpret_cast<const char*>(next->getBody0()) + stampOffset);
            __builtin_prefetch(reinterpret_cast<const char*>(next->getBody1()) + stampOffset);
        }
        const btPersistentManifold* manifold = withPoints[i];
        int count = manifold->getNumContacts();
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        int flags0 = body0->getUserIndex2(), flags1 = body1->getUserIndex2();
        if (flags0 < 0 || flags1 < 0) continue;  // not one of the world's objects
        bool trigger = ((flags0 | flags1) & ObjectTag::kIsTrigger) != 0;
        float threshold = trigger ? 0.0f : kContactOffset;
        // Which side reports, before any swap: 1 for body 0, 2 for body 1.
        int reports01 = !trigger ? 0 : reports(flags0, flags1) ? 1 : reports(flags1, flags0) ? 2 : 0;
        auto touch = [&](ColliderRecord* c0, ColliderRecord* c1, std::uint64_t id0, std::uint64_t id1, int p,
                         bool whole) {
            bool swapped = id0 > id1;
            if (swapped) {
                std::swap(c0, c1);
                std::swap(id0, id1);
            }
            int reporter = reports01 == 0 ? 0 : (reports01 == 1) != swapped ? 1 : 2;
            touchKeys_.push_back({id0, id1});
            touches.push_back({c0, c1, trigger, reporter, !trigger || reporter != 0, swapped, whole,
                               threshold, manifold, p});
        };
        if (flags0 & flags1 & ObjectTag::kNamesCollider) {
            // One collider on each side: every point of the manifold is theirs, and the first one
            // that touches makes the pair (FillContact gathers the rest).
            std::uint64_t id0 = ObjectTag::StampedId(*body0), id1 = ObjectTag::StampedId(*body1);
            if (id0 == id1) continue;
            for (int p = 0; p < count; ++p)
                if (manifold->getContactPoint(p).getDistance() <= threshold) {
                    touch(nullptr, nullptr, id0, id1, p, true);
                    break;
                }
            continue;
        }
        // A compound body: each point names the child it touches with, and the pairs of one
        // manifold each take their first touching point.
        const ObjectTag* tag0 = TagOf(body0);
        const ObjectTag* tag1 = TagOf(body1);
        if (!tag0 || !tag1) continue;
        std::size_t firstKey = touchKeys_.size();
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > threshold) continue;
            std::uint64_t id0 = 0, id1 = 0;
            ColliderRecord* c0 = colliderAt(body0, *tag0, point.m_index0, id0);
            ColliderRecord* c1 = colliderAt(body1, *tag1, point.m_index1, id1);
            if (!c0 || !c1 || c0 == c1) continue;
            std::uint64_t a = std::min(id0, id1), b = std::max(id0, id1);
            bool known =
                std::any_of(touchKeys_.begin() + static_cast<std::ptrdiff_t>(firstKey), touchKeys_.end(),
                            [a, b](const TouchKey& k) { return k.a == a && k.b == b; });
            if (!known) touch(c0, c1, id0, id1, p, false);
            // One point is enough to know a trigger pair overlaps, unless it reports contacts.
            if (trigger && reports01 == 0) break;
        }
    }
    // Sorted once, by pair and then in the order found.
    SortTouchKeys();
    // The pairs and their point lists are reused from step to step.
    std::vector<TouchingPair>& out = touching_;
    size_t used = 0;
    for (std::uint32_t k = 0; k < ordered_.size(); ++k) {
        // A pair takes its kind from its first touch, as the touches of one pair agree on it.
        if (k == 0 || ordered_[k].key != ordered_[k - 1].key) {
            const TouchKey& key = touchKeys_[ordered_[k].index];
            const Touch& t = touches[ordered_[k].index];
            if (used == out.size()) out.emplace_back();
            TouchingPair& pair = out[used++];
            pair.idA = key.a;
            pair.idB = key.b;
            pair.a = pair.b = nullptr;
            pair.trigger = t.trigger;
            pair.reporter = t.reporter;
            pair.keyBegin = k;
        }
        out[used - 1].keyEnd = k + 1;
    }
    out.resize(used);
    return out;
}

void BulletWorld::SortTouchKeys() {
    const std::vector<TouchKey>& keys = touchKeys_;
    std::vector<OrderedTouch>& order = ordered_;
    order.resize(keys.size());
    if (keys.empty()) return;
    std::uint64_t lowA = keys.front().a, highA = lowA, lowB = keys.front().b, highB = lowB;
    for (const TouchKey& k : keys) {
        lowA = std::min(lowA, k.a);
        highA = std::max(highA, k.a);
        lowB = std::min(lowB, k.b);
        highB = std::max(highB, k.b);
    }
    // Both ids in one word, each counted from its lowest, b in the low bits.
    int widthA = std::bit_width(highA - lowA), widthB = std::bit_width(highB - lowB);
    if (widthA + widthB > 63) {
        // Ids too far apart to share one word: a comparison sort, kept stable.
        for (std::uint32_t i = 0; i < keys.size(); ++i) order[i] = {0, i};
        std::stable_sort(order.begin(), order.end(), [&keys](const OrderedTouch& x, const OrderedTouch& y) {
            const TouchKey& kx = keys[x.index];
            const TouchKey& ky = keys[y.index];
            return kx.a != ky.a ? kx.a < ky.a : kx.b < ky.b;
        });
        std::uint64_t group = 0;
        for (std::size_t i = 1; i < order.size(); ++i) {
            const TouchKey& k = keys[order[i].index];
            const TouchKey& before = keys[order[i - 1].index];
            if (k.a != before.a || k.b != before.b) ++group;
            order[i].key = group;
        }
        return;
    }
    std::uint64_t differ = 0;
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        order[i] = {(keys[i].a - lowA) << widthB | (keys[i].b - lowB), i};
        differ |= order[i].key ^ order.front().key;
    }
    // A radix sort, byte by byte from the lowest, each pass stable, so that the touches of one
    // pair keep the order they were found in. A comparison sort mispredicts most of its branches
    // on these keys. Only the bytes in which the keys differ are passed over: the ids of one
    // level's touching colliders span a few thousand, three bytes for both.
    std::vector<OrderedTouch>& out = orderedScratch_;
    out.resize(order.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (!((differ >> shift) & 0xffu)) continue;
        std::array<std::uint32_t, 256> starts{};
        for (const OrderedTouch& t : order) ++starts[(t.key >> shift) & 0xffu];
        std::uint32_t sum = 0;
        for (std::uint32_t& start : starts) sum += std::exchange(start, sum);
        for (const OrderedTouch& t : order) out[starts[(t.key >> shift) & 0xffu]++] = t;
        order.swap(out);
    }
}

void BulletWorld::FillSides(TouchingPair& pair) const {
    if (pair.a) return;
    const Touch& t = touches_[ordered_[pair.keyBegin].index];
    if (t.a) {
        pair.a = t.a;
        pair.b = t.b;
        return;
    }
    ColliderRecord* c0 = TagOf(t.manifold->getBody0())->collider;
    ColliderRecord* c1 = TagOf(t.manifold->getBody1())->collider;
    pair.a = t.swapped ? c1 : c0;
    pair.b = t.swapped ? c0 : c1;
}

void BulletWorld::FillContact(TouchingPair& pair) const {
    FillSides(pair);
    pair.points.clear();
    for (std::uint32_t k = pair.keyBegin; k < pair.keyEnd; ++k) {
        const Touch& t = touches_[ordered_[k].index];
        if (!t.hasPoint) continue;
        const btPersistentManifold* manifold = t.manifold;
        for (int p = t.point; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > t.threshold) continue;
            bool swapped = t.swapped;
            if (!t.whole) {
                // Of a compound body: only the points of this pair's two colliders.
                ColliderRecord* c0 = ColliderAt(manifold->getBody0(), point.m_index0);
                ColliderRecord* c1 = ColliderAt(manifold->getBody1(), point.m_index1);
                if (c0 == t.a && c1 == t.b)
                    swapped = false;
                else if (c0 == t.b && c1 == t.a)
                    swapped = true;
                else
                    continue;
            }
            // Bullet's normal points from body 1 toward body 0.
            glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
            if (swapped) normal = -normal;
            glm::vec3 middle =
                0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
            pair.points.push_back({middle, normal, point.getDistance()});
        }
    }
    if (pair.reporter != 0)
        std::stable_sort(
            pair.points.begin(), pair.points.end(),
            [](const ContactPoint& x, const ContactPoint& y) { return x.separation < y.separation; });
    pair.relativeVelocity = ReportVelocity(*pair.b) - ReportVelocity(*pair.a);
}

glm::vec3 BulletWorld::gravity() const {
    return ToGlm(world_->getGravity());
}

void BulletWorld::SetGravity(const glm::vec3& gravity) {
    world_->setGravity(ToBt(gravity));
    for (auto& b : bodies_)
        if (b->inWorld && !b->kinematic) b->body->activate(true);
}

void BulletWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    for (int layer : {a, b})
        if (layer < 0 || layer >= kLayerCount)
            throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    if (ignore) {
        collides_[a] &= ~(1u << b);
        collides_[b] &= ~(1u << a);
    } else {
        collides_[a] |= 1u << b;
        collides_[b] |= 1u << a;
    }
    RefreshAll();
}

bool BulletWorld::GetIgnoreLayerCollision(int a, int b) const {
    for (int layer : {a, b})
        if (layer < 0 || layer >= kLayerCount)
            throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    return !LayersCollide(a, b);
}

bool BulletWorld::LayerSetsCollide(std::uint32_t a, std::uint32_t b) const {
    while (a) {
        int layer = std::countr_zero(a);
        if (collides_[static_cast<size_t>(layer)] & b) return true;
        a &= a - 1;
    }
    return false;
}

void BulletWorld::RefreshAll() {
    // Bullet keeps the pairs it has already found; taking everything out drops them, and the
    // next sync puts everything back under the new matrix.
    for (auto& b : bodies_) {
        TakeOut(*b, false);
        b->dirty = true;
    }
    for (auto& c : colliders_)
        if (!c->body) RemoveObject(*c, false);
    syncAll_ = true;
}
