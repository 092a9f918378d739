/*
 * Carries state between game objects and Bullet in both directions. Sync works through queued
 * bodies, then queued colliders, and only then rebuilds bodies marked dirty, so many changes to
 * one body cost one rebuild. ApplyPending turns gathered moves, forces and drag into Bullet poses
 * and velocities, and WriteBack copies the resulting poses to the Transforms. A PoseChain
 * remembers the local poses last seen, which is how a move by game code is told from one that
 * Bullet made. Anything that alters a shape first takes its objects out of the Bullet world.
 */
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/BulletWorldDetail.h"

// Keeping the Bullet side in step with the components and Transforms: colliders find their body
// or stand alone, bodies are rebuilt when their settings or colliders change, what game code
// moved is moved in Bullet before a step, and what Bullet moved is written back after it.

using bullet_world::PathOf;

namespace {

// A body slower than both limits for long enough may be put to sleep by Bullet. Lower values keep
// slow bodies simulated for longer.
constexpr float kSleepLinear = 0.25f;
constexpr float kSleepAngular = 0.5f;

// A root gives 0 and its grandchild 2. WriteBack relies on this to write parents before children.
int DepthOf(const GameObject& object) {
    int depth = 0;
    for (const GameObject* p = object.parent(); p; p = p->parent()) ++depth;
    return depth;
}

// Whether a box, sphere or capsule still has the shape it was built with (a mesh is worked out
// in full).
bool SameAsKey(const ColliderShape& shape, const ShapeKey& key) {
    // Scale is not compared here. The caller asks only when the pose chain has not moved and the
    // key is still valid, and a change of either kind of scale breaks one of those.
    if (shape.kind != key.kind || shape.center != key.center) return false;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            return shape.size == key.size;
        case ColliderShape::Kind::Sphere:
            return shape.radius == key.radius;
        case ColliderShape::Kind::Capsule:
            return shape.radius == key.radius && shape.height == key.height &&
                   shape.direction == key.direction;
        case ColliderShape::Kind::Mesh:
            return false;
    }
    return false;
}

// A collider's report flag is changed in place: its object stays, and its stamp follows.
void RestampReports(ColliderRecord& c) {
    if (c.tag.reportContacts == c.reportContacts) return;
    c.tag.reportContacts = c.reportContacts;
    // Only an object that carries this very tag is stamped again; one that points at another tag
    // keeps its marks.
    if (c.object && c.object->getUserPointer() == &c.tag) c.tag.Stamp(*c.object);
}

bool IsIdentity(const btTransform& t) {
    // The origin may be off by up to 0.00001 units. The absolute value of w is used because q and
    // -q are the same rotation; the limit allows a turn of roughly 0.003 radians.
    return t.getOrigin().length2() < 1e-10f && std::fabs(std::fabs(t.getRotation().w()) - 1.0f) < 1e-6f;
}

}  // namespace

ObjectTag ObjectTag::For(ObjectKind kind, ColliderRecord* collider, BodyRecord* body) {
    ObjectTag tag;
    tag.kind = kind;
    tag.collider = collider;
    tag.body = body;
    if (collider) {
        // A body's own object does not count as a trigger, since RebuildBody keeps trigger
        // colliders out of the body's shape.
        tag.trigger = kind != ObjectKind::Body && collider->trigger;
        tag.reportContacts = collider->reportContacts;
        tag.colliderId = collider->id;
    }
    return tag;
}

// Copies the tag into the three integers every Bullet object has, so it must be called again
// whenever the tag changes. The 64-bit id is split in two: 4294967298 is stored as 2 in the first
// index and 1 in the third. A low half with its top bit set reads back as a negative int, so go
// through uint32 when joining them.
void ObjectTag::Stamp(btCollisionObject& object) const {
    int flags = 0;
    if (collider) flags |= kNamesCollider;
    if (bullet_world::IsTrigger(*this)) flags |= kIsTrigger;
    if (reportContacts) flags |= kReportsContacts;
    object.setUserIndex2(flags);
    object.setUserIndex(static_cast<int>(static_cast<std::uint32_t>(colliderId)));
    object.setUserIndex3(static_cast<int>(static_cast<std::uint32_t>(colliderId >> 32)));
}

// Answers whether the local poses from start up to, but not including, stop are as Capture left
// them. An equal change count settles it at once. Otherwise each link is compared, and if all
// agree the new count is remembered, so that the next call is quick again.
bool PoseChain::Matches(const GameObject& start, const GameObject* stop) {
    if (!valid_ || &start != start_ || stop != stop_) return false;
    std::uint64_t changes = start.transform().changeCount();
    if (changes == changes_) return true;
    const GameObject* o = &start;
    size_t i = 0;
    while (o != stop) {
        // Running out of parents before reaching stop means the object was moved elsewhere in the
        // hierarchy; running out of links means the chain has grown.
        if (!o || i >= links_.size()) return false;
        const Link& link = links_[i];
        const Transform& t = o->transform();
        if (link.object != o || link.position != t.localPosition() || link.rotation != t.localRotation() ||
            link.scale != t.localScale())
            return false;
        o = o->parent();
        ++i;
    }
    // Fewer objects than links: a parent in between has gone.
    if (i != links_.size()) return false;
    changes_ = changes;
    return true;
}

// Leaves stop itself out, so a collider's chain ends below its body: the body's own movement does
// not count as the collider moving on it.
void PoseChain::Capture(const GameObject& start, const GameObject* stop) {
    links_.clear();
    for (const GameObject* o = &start; o && o != stop; o = o->parent()) {
        const Transform& t = o->transform();
        links_.push_back({o, t.localPosition(), t.localRotation(), t.localScale()});
    }
    start_ = &start;
    stop_ = stop;
    changes_ = start.transform().changeCount();
    valid_ = true;
}

// Brings Bullet up to date with the components. The order is fixed: bodies may queue colliders,
// colliders may mark bodies dirty, and the last pass rebuilds those bodies and places their parts.
void BulletWorld::Sync() {
    bool reresolve = generation_ != syncedGeneration_;
    syncedGeneration_ = generation_;
    // After a body joined or left every collider may belong to another body: everything is
    // looked at. Otherwise only what changed, in the order a walk over everything would meet it.
    bool all = reresolve || syncAll_;
    syncAll_ = false;
    using bullet_world::ById;

    // The queue is swapped out and the flags are cleared before any work, so whatever is queued
    // during the pass lands in a fresh list instead of the one being walked.
    syncingBodies_.swap(queuedBodies_);
    std::erase(syncingBodies_, nullptr);
    for (BodyRecord* b : syncingBodies_) b->queued = false;
    if (all) {
        for (auto& b : bodies_) SyncBody(*b);
    } else {
        bullet_world::SortRecords(syncingBodies_, sortKeys_, ById);
        for (BodyRecord* b : syncingBodies_) SyncBody(*b);
    }
    syncingBodies_.clear();

    // Taken after the bodies: a body whose scale changed has queued its colliders.
    syncingColliders_.swap(queuedColliders_);
    std::erase(syncingColliders_, nullptr);
    for (ColliderRecord* c : syncingColliders_) c->queued = false;
    if (all) {
        for (auto& c : colliders_) SyncCollider(*c, reresolve);
    } else {
        bullet_world::SortRecords(syncingColliders_, sortKeys_, ById);
        for (ColliderRecord* c : syncingColliders_) SyncCollider(*c, false);
    }
    syncingColliders_.clear();

    if (all) {
        for (auto& b : bodies_) {
            if (b->dirty) RebuildBody(*b);
            PlaceParts(*b);
        }
    } else {
        // The list of bodies with parts is made only when needed; RebuildBody marks it stale
        // because it recounts the parts.
        if (!partBodiesListed_) {
            partBodies_.clear();
            for (auto& b : bodies_)
                if (b->partCount > 0) partBodies_.push_back(b.get());
            partBodiesListed_ = true;
        }
        // These bodies are visited in each Sync even when nothing was changed on them, because the
        // solver may have moved them and their parts have to follow.
        for (BodyRecord* b : partBodies_) Revisit(*b);
        bullet_world::SortRecords(revisits_, sortKeys_, ById);
        for (BodyRecord* b : revisits_) {
            if (b->dirty) RebuildBody(*b);
            PlaceParts(*b);
        }
    }
    // Also needed after a full pass: SyncBody and SyncCollider enlist bodies in that case too, and
    // the walk over everything has already dealt with them.
    for (BodyRecord* b : revisits_) b->revisit = false;
    revisits_.clear();
}

void BulletWorld::Revisit(BodyRecord& b) {
    bullet_world::Enlist(b, b.revisit, b.revisitSlot, revisits_);
}

// Compares a body with what it was last built from. Changed settings or scale lead to a rebuild
// later in Sync; a changed pose alone is carried over to Bullet here.
void BulletWorld::SyncBody(BodyRecord& b) {
    const Rigidbody& rb = *b.rb;
    if (rb.mass() != b.mass || rb.isKinematic() != b.kinematic || rb.useGravity() != b.gravity ||
        !(rb.constraints() == b.constraints) || rb.collisionDetection() != b.detection ||
        rb.centerOfMass() != b.centerOfMass) {
        b.dirty = true;
        Revisit(b);
    }
    const GameObject& object = *rb.gameObject();
    if (b.chain.Matches(object, nullptr)) return;
    glm::vec3 scale = object.transform().lossyScale();
    if (scale != b.scale) {
        b.scale = scale;
        for (ColliderRecord* c : b.colliders) {
            // The colliders' chains stop below the body, so they cannot notice a scale change at
            // or above it. Dropping key and chain forces their shapes and frames to be worked out
            // again.
            c->keyValid = false;
            c->chain.Invalidate();
            Queue(*c);
        }
        b.dirty = true;
        Revisit(b);
    }
    b.depth = DepthOf(object);
    // A dirty body is skipped, as RebuildBody will place it from its Transform anyway.
    if (b.inWorld && !b.dirty) {
        // Game code moved the object: the body jumps there and keeps its velocity.
        btTransform frame = BodyFrame(b);
        b.body->setWorldTransform(frame);
        // Moving the interpolation pose as well keeps Bullet from reading the jump as motion and
        // giving a kinematic body a velocity for it.
        b.body->setInterpolationWorldTransform(frame);
        b.body->activate(true);
        world_->updateSingleAabb(b.body.get());
    }
    b.chain.Capture(object, nullptr);
}

// Finds the nearest Rigidbody on the object itself or above it. One without a record, or with a
// record in another world, is passed over and the search goes on upwards; null means that the
// collider stands alone.
BodyRecord* BulletWorld::FindBody(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->parent())
        if (const Rigidbody* rb = o->GetComponent<Rigidbody>();
            rb && rb->record_ && rb->record_->world == &owner_)
            return rb->record_;
    return nullptr;
}

// Settles which body the collider belongs to, then does the least that the change needs: copy a
// few values, move the collider, or build its shape and object anew.
void BulletWorld::SyncCollider(ColliderRecord& c, bool reresolve) {
    const Collider& collider = *c.collider;
    const GameObject& object = *collider.gameObject();
    const GameObject* stop = c.body ? c.body->rb->gameObject() : nullptr;
    bool moved = !c.chain.Matches(object, stop);
    if (moved || reresolve) {
        BodyRecord* body = FindBody(object);
        // Attach drops the old key and chain, so a collider that changes owner goes through the
        // full path below. The chain must then be taken up to the new body, hence the new stop.
        if (body != c.body) {
            Detach(c);
            Attach(c, body);
            stop = body ? body->rb->gameObject() : nullptr;
            moved = true;
        }
    }

    ColliderShape shape = collider.shape();
    // Most colliders of a level stand as they were: nothing to work out again.
    if (!moved && c.keyValid && collider.isTrigger() == c.trigger && object.layer() == c.layer &&
        collider.ignoresOwnPieces() == c.ignoresOwnPieces && SameAsKey(shape, c.key)) {
        // These values can change without the shape or object being rebuilt, so they are refreshed
        // on the short path too.
        c.friction = collider.friction();
        c.bounciness = collider.bounciness();
        c.reportContacts = collider.reportContacts();
        RestampReports(c);
        return;
    }
    // Looking the scale up again is needed only after a move or for an invalid key. Signs are
    // dropped for the shape: a mirrored scale of -2 sizes it like 2.
    glm::vec3 scale = moved || !c.keyValid ? glm::abs(object.transform().lossyScale()) : c.key.scale;
    ShapeKey key = MakeKey(c, shape, scale);
    bool trigger = collider.isTrigger();
    int layer = ValidLayer(c, object.layer());
    c.friction = collider.friction();
    c.bounciness = collider.bounciness();
    c.reportContacts = collider.reportContacts();
    RestampReports(c);
    bool reshape = !c.keyValid || !(key == c.key);
    // Uses the corrected layer. An object on layer 40 is recorded as 0, so it does not take the
    // short path above, but it is not rebuilt in each Sync either.
    bool reflag =
        trigger != c.trigger || layer != c.layer || collider.ignoresOwnPieces() != c.ignoresOwnPieces;
    c.ignoresOwnPieces = collider.ignoresOwnPieces();
    if (moved) c.chain.Capture(object, stop);

    // Tried only for a standalone collider on which nothing but the shape changed. When it returns
    // true there is nothing left to do here.
    if (reshape && !reflag && !moved && !c.body && UpdateMeshParts(c, shape, key)) return;
    if (reshape || reflag) {
        // Nothing in the Bullet world may point at a shape that is about to be freed.
        if (c.body) {
            TakeOut(*c.body);
            c.body->dirty = true;
            Revisit(*c.body);
        }
        RemoveObject(c);
        c.trigger = trigger;
        c.layer = layer;
        if (reshape) BuildShape(c, shape, key);
        // A standalone collider returns to the world at once; one on a body waits for RebuildBody
        // at the end of Sync.
        if (!c.body) BuildStatic(c);
        return;
    }
    if (c.body) {
        if (moved && !c.body->dirty) {
            c.local = BodyFrame(*c.body).inverse() * ColliderFrame(c);
            // PlaceParts skips a body whose frame is unchanged. Here the collider moved on the
            // body, so that shortcut has to be switched off.
            c.body->partsPlaced = false;
            Revisit(*c.body);
            if (c.childIndex >= 0 && c.body->direct) {
                c.body->dirty = true;  // no longer where the body is: it needs its compound
            } else if (c.childIndex >= 0) {
                // The shape itself is unchanged, so moving the child inside the compound is enough
                // and the body can stay in the world.
                static_cast<btCompoundShape*>(c.body->shape.get())
                    ->updateChildTransform(c.childIndex, c.local);
                c.body->tag.reshaped = true;
                c.body->body->activate();
            }
        }
    } else if (!c.objectInWorld) {
        if (c.shape) BuildStatic(c);
    } else if (moved) {
        MoveStatic(c);
    }
}

// Invalid key and chain make SyncCollider treat the collider as new. A null body leaves it
// standalone, and then no body is touched.
void BulletWorld::Attach(ColliderRecord& c, BodyRecord* body) {
    c.body = body;
    ++attachmentChanges_;
    c.keyValid = false;
    c.chain.Invalidate();
    c.childIndex = -1;
    if (body) {
        body->colliders.push_back(&c);
        TakeOut(*body);
        body->dirty = true;
        Revisit(*body);
    }
}

// The collider's own object goes first: once it is erased from the body's list, TakeOut no longer
// reaches it. The body is taken out as well, since its shape may still refer to this collider's.
void BulletWorld::Detach(ColliderRecord& c) {
    RemoveObject(c);
    if (c.body) {
        std::erase(c.body->colliders, &c);
        TakeOut(*c.body);
        c.body->dirty = true;
        Revisit(*c.body);
        c.body = nullptr;
        ++attachmentChanges_;
    }
    c.childIndex = -1;
}

// Keeps the layer usable as a bit number, which RebuildBody needs for its mask: -1 and 32 both
// become 0. The error is logged once per collider record, not in each Sync.
int BulletWorld::ValidLayer(ColliderRecord& c, int layer) {
    if (layer >= 0 && layer < kLayerCount) return layer;
    if (!c.warnedLayer) {
        Log::Error(c.collider->typeName() + " on \"" + PathOf(*c.collider->gameObject()) + "\": layer " +
                   std::to_string(layer) + " is outside 0..31; it collides as layer 0");
        c.warnedLayer = true;
    }
    return 0;
}

// Gives the world pose of the shape's centre. Scale cannot be part of a btTransform, so it is
// applied to the centre here: a centre of (0, 1, 0) under a scale of 2, without rotation, lies 2
// above the object. The sign is kept, so a mirrored object has its collider on the other side. For
// a mesh the centre is left out.
btTransform BulletWorld::ColliderFrame(const ColliderRecord& c) const {
    const Transform& t = c.collider->transform();
    glm::vec3 position = t.position();
    glm::quat rotation = t.rotation();
    glm::vec3 center = c.key.kind == ColliderShape::Kind::Mesh ? glm::vec3(0.0f) : c.key.center;
    glm::vec3 offset = rotation * (t.lossyScale() * center);
    return btTransform(ToBt(rotation), ToBt(position + offset));
}

// Bullet puts a body's origin at its centre of mass, not at the object's origin. With a centre of
// mass at (0, 0.5, 0), scale 2 and no rotation, the frame lies 1 above the object; WriteBack
// subtracts the same offset. It reads b.scale, which must be current before the call.
btTransform BulletWorld::BodyFrame(const BodyRecord& b) const {
    const Transform& t = b.rb->transform();
    glm::quat rotation = t.rotation();
    return btTransform(ToBt(rotation), ToBt(t.position() + rotation * (b.scale * b.rb->centerOfMass())));
}

// Puts a standalone collider into the world, replacing any object it had. Without a shape it just
// stays out.
void BulletWorld::BuildStatic(ColliderRecord& c) {
    RemoveObject(c);
    if (!c.shape) return;
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    btTransform frame = ColliderFrame(c);
    c.object->setWorldTransform(frame);
    c.object->setInterpolationWorldTransform(frame);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    flags |= c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE
                       : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    c.object->setCollisionFlags(flags);
    // The tag is complete and stamped before the object is added, so the object does not stand in
    // the world unmarked.
    c.tag = ObjectTag::For(ObjectKind::Static, &c, nullptr);
    c.object->setUserPointer(&c.tag);
    c.tag.Stamp(*c.object);
    ++stillGeneration_;
    world_->addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Bullet skips the bounds of a sleeping object in every step; MoveStatic updates them.
    c.object->setActivationState(ISLAND_SLEEPING);
    c.objectInWorld = true;
    // Bodies sleeping where the collider now appears have to notice it.
    btVector3 min, max;
    c.object->getCollisionShape()->getAabb(frame, min, max);
    WakeBodiesNear(min, max);
}

void BulletWorld::MoveStatic(ColliderRecord& c) {
    btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
    // updateSingleAabb refreshes the proxy, so these two fields hold the old bounds here and the
    // new ones at the last line. That wakes both the bodies that lay on the collider and those it
    // has moved to.
    WakeBodiesNear(proxy->m_aabbMin, proxy->m_aabbMax);
    btTransform frame = ColliderFrame(c);
    c.object->setWorldTransform(frame);
    c.object->setInterpolationWorldTransform(frame);
    world_->updateSingleAabb(c.object.get());
    WakeBodiesNear(proxy->m_aabbMin, proxy->m_aabbMax);
}

// Takes the object out of the world but does not free it. The bounds must be read before the
// removal, which destroys the proxy.
void BulletWorld::RemoveObject(ColliderRecord& c, bool wakeNeighbours) {
    if (!c.objectInWorld) return;
    // Bodies resting on it would sleep on in the air.
    if (btBroadphaseProxy* proxy = c.object->getBroadphaseHandle(); proxy && wakeNeighbours)
        WakeBodiesNear(proxy->m_aabbMin, proxy->m_aabbMax);
    world_->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
    ++stillGeneration_;
}

// Removes a body and its separate parts from the world while keeping the body record and the
// Bullet body. A repeated call finds nothing left to remove, so SyncCollider, Attach, Detach and
// RebuildBody can each call it without asking first.
void BulletWorld::TakeOut(BodyRecord& b, bool wakeNeighbours) {
    b.partsPlaced = false;
    if (b.inWorld) {
        if (wakeNeighbours) {
            btVector3 min, max;
            b.body->getAabb(min, max);
            WakeBodiesNear(min, max);
        }
        world_->removeRigidBody(b.body.get());
        b.inWorld = false;
        kinematicListed_ = false;
        ++stillGeneration_;
    }
    b.fallen = false;
    for (ColliderRecord* c : b.colliders)
        if (c->tag.kind == ObjectKind::BodyPart) RemoveObject(*c, false);
}

// Builds the body again from its component and colliders. It is out of the world meanwhile,
// because Bullet sorts a body by its flags when it is added, and shapes are replaced on the way.
// An existing Bullet body is reused, which preserves its velocity.
void BulletWorld::RebuildBody(BodyRecord& b) {
    TakeOut(b);
    Rigidbody& rb = *b.rb;
    const GameObject& object = *rb.gameObject();
    // Read before the record is overwritten; it is needed further down to notice a switch between
    // kinematic and dynamic.
    bool wasKinematic = b.kinematic;
    b.mass = rb.mass();
    b.kinematic = rb.isKinematic();
    b.gravity = rb.useGravity();
    b.constraints = rb.constraints();
    b.detection = rb.collisionDetection();
    b.centerOfMass = rb.centerOfMass();
    b.scale = object.transform().lossyScale();
    b.depth = DepthOf(object);

    btTransform frame = BodyFrame(b);
    btTransform toBody = frame.inverse();
    b.solids.clear();
    b.layers = 0;
    for (ColliderRecord* c : b.colliders) {
        c->childIndex = -1;
        if (!c->shape) continue;
        c->local = toBody * ColliderFrame(*c);
        // Triggers and meshes that are not hulls stay out of the body's own shape. They get
        // kinematic objects of their own below, and PlaceParts makes those follow the body.
        bool part = c->trigger || (c->key.kind == ColliderShape::Kind::Mesh && !c->key.hull);
        if (part) continue;
        c->childIndex = static_cast<int>(b.solids.size());
        b.solids.push_back(c);
        // One bit per layer used: solids on layers 0 and 3 give 9.
        b.layers |= 1u << c->layer;
    }
    // A single solid that lies exactly on the body's frame can serve as the body's shape directly,
    // which saves the compound.
    b.direct = b.solids.size() == 1 && IsIdentity(b.solids[0]->local);
    if (b.solids.empty()) {
        b.shape = std::make_unique<btEmptyShape>();
    } else if (b.direct) {
        b.shape.reset();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (ColliderRecord* c : b.solids) compound->addChildShape(c->local, c->shape.get());
        b.shape = std::move(compound);
    }

    btCollisionShape* shape = b.direct ? b.solids[0]->shape.get() : b.shape.get();
    float mass = rb.mass();
    // Written as a negation so that NaN is caught together with zero and negative values; infinity
    // needs the second test.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (!b.warnedMass) {
            Log::Error("Rigidbody on \"" + PathOf(object) + "\": mass " + std::to_string(mass) +
                       " must be above 0; using 1");
            b.warnedMass = true;
        }
        mass = 1.0f;
    }
    // Keeps the mass as set, not the 1 used in its place. For a mass of 0, storing 1 would make
    // SyncBody see a difference and rebuild the body in each Sync.
    b.mass = rb.mass();
    btScalar bulletMass = b.kinematic ? 0.0f : mass;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (!b.kinematic) {
        // A solid ball has inertia 0.4 * m * r * r; with a radius of 0.5 that is 0.1 * m, so a
        // mass of 2 gives 0.2. An inertia of zero would keep a body without solids from turning.
        if (b.solids.empty())
            inertia = btVector3(1.0f, 1.0f, 1.0f) * (0.1f * mass);  // a ball of half a unit
        else if (b.direct)
            b.solids[0]->shape->calculateLocalInertia(mass, inertia);
        else
            b.shape->calculateLocalInertia(mass, inertia);
    }

    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(bulletMass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
        // Only the first build takes the velocity from the component, as there is no Bullet body
        // yet to hold one.
        b.body->setLinearVelocity(ToBt(rb.velocity_));
        b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(bulletMass, inertia);
    }
    // After a switch between kinematic and dynamic the old velocity is dropped. The first build is
    // exempt, so the velocity set just above survives.
    if (b.built && wasKinematic != b.kinematic) {
        b.body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        b.body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    b.body->updateInertiaTensor();
    b.body->setDamping(0.0f, 0.0f);  // drag is applied by the world, without Bullet's 0..1 clamp

    // The static bit has to be cleared because Bullet sets it for a mass of 0, which is what a
    // kinematic body is given.
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    // Without this flag addRigidBody would put the world's gravity over the zero set below.
    int bodyFlags = b.body->getFlags();
    b.body->setFlags(b.gravity ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY
                               : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(b.gravity ? world_->getGravity() : btVector3(0.0f, 0.0f, 0.0f));
    b.body->setLinearFactor(ToBt(b.constraints.positionFactor()));
    b.body->setAngularFactor(ToBt(b.constraints.rotationFactor()));
    b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    // A kinematic body that has stood still for a while falls asleep as Bullet lets it, so that
    // it stops waking the loose pieces lying against it; moving it wakes it.
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0.0f);
    if (b.detection == CollisionDetection::Continuous && !b.solids.empty()) {
        btVector3 min, max;
        shape->getAabb(btTransform::getIdentity(), min, max);
        btVector3 half = (max - min) * 0.5f;
        // The thinnest half extent decides: bounds of 1 by 0.2 by 2 give 0.1, so sweeping starts
        // at 0.05 of motion in a step, with a sphere of radius 0.08 that fits inside the shape.
        // Thresholds of 0 turn sweeping off.
        btScalar inner = std::min({half.x(), half.y(), half.z()});
        b.body->setCcdMotionThreshold(inner * 0.5f);
        b.body->setCcdSweptSphereRadius(inner * 0.8f);
    } else {
        b.body->setCcdMotionThreshold(0.0f);
        b.body->setCcdSweptSphereRadius(0.0f);
    }
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.tag = ObjectTag::For(ObjectKind::Body, b.direct ? b.solids[0] : nullptr, &b);
    b.body->setUserPointer(&b.tag);
    b.tag.Stamp(*b.body);
    // Bullet chooses the collision group and hands out gravity from the flags at this point, so
    // the flags have to be set before.
    world_->addRigidBody(b.body.get());
    ++stillGeneration_;
    b.inWorld = true;
    kinematicListed_ = false;
    QueuePush(b);  // its velocity is new to the world

    b.partCount = 0;
    partBodiesListed_ = false;
    for (ColliderRecord* c : b.colliders) {
        // A child index marks a collider that is already in the body's shape; the rest are the
        // parts.
        if (!c->shape || c->childIndex >= 0) continue;
        ++b.partCount;
        c->object = std::make_unique<btCollisionObject>();
        c->object->setCollisionShape(c->shape.get());
        btTransform pose = frame * c->local;
        c->object->setWorldTransform(pose);
        c->object->setInterpolationWorldTransform(pose);
        int partFlags = btCollisionObject::CF_KINEMATIC_OBJECT;
        partFlags |= c->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE
                                : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        c->object->setCollisionFlags(partFlags);
        // Keeps the part awake, so Bullet goes on refreshing its bounds as it follows the body.
        c->object->forceActivationState(DISABLE_DEACTIVATION);
        c->tag = ObjectTag::For(ObjectKind::BodyPart, c, &b);
        c->object->setUserPointer(&c->tag);
        c->tag.Stamp(*c->object);
        world_->addCollisionObject(c->object.get(), btBroadphaseProxy::KinematicFilter,
                                   btBroadphaseProxy::AllFilter);
        c->objectInWorld = true;
    }
    b.dirty = false;
    b.built = true;
    b.partsPlaced = false;
    b.chain.Capture(object, nullptr);
}

void BulletWorld::PlaceParts(BodyRecord& b) {
    if (!b.inWorld || b.partCount == 0) return;
    const btTransform& frame = b.body->getWorldTransform();
    // Where the body has not moved, its parts stand where they were put (their bounds are
    // Bullet's to refresh in the step, as for every awake object).
    if (b.partsPlaced && bullet_world::SameBits(frame, b.partsFrame)) return;
    b.partsPlaced = true;
    b.partsFrame = frame;
    for (ColliderRecord* c : b.colliders) {
        if (!c->objectInWorld || c->tag.kind != ObjectKind::BodyPart) continue;
        btTransform pose = frame * c->local;
        c->object->setWorldTransform(pose);
        c->object->setInterpolationWorldTransform(pose);
        world_->updateSingleAabb(c->object.get());
    }
}

// Hands over what game code asked for since the last step. Moves come first, then forces and drag;
// the body must have been built, as its Bullet object is used directly.
void BulletWorld::ApplyPending(BodyRecord& b, float seconds) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.moved = false;
    if (rb.movePosition_ || rb.moveRotation_) {
        const btTransform& now = body.getWorldTransform();
        // Whichever half was not asked for is taken from Bullet's current pose. The centre of mass
        // offset is removed under the old rotation and added under the new one, so a pure rotation
        // turns about the object's origin.
        glm::quat rotation = rb.moveRotation_ ? glm::normalize(*rb.moveRotation_) : ToGlm(now.getRotation());
        glm::vec3 offset = b.scale * b.centerOfMass;
        glm::vec3 position =
            rb.movePosition_ ? *rb.movePosition_ : ToGlm(now.getOrigin()) - ToGlm(now.getRotation()) * offset;
        btTransform target(ToBt(rotation), ToBt(position + rotation * offset));
        body.setWorldTransform(target);
        // A kinematic body keeps its previous pose as the step's start, so Bullet gives it the
        // velocity of the move and it pushes dynamic bodies instead of jumping through them.
        if (!b.kinematic) body.setInterpolationWorldTransform(target);
        body.activate(true);
        b.moved = true;
        // Listing the body here makes WriteBack write its pose even if it is kinematic.
        moved_.push_back(&b);
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
    }
    // Most pieces of a level lie asleep, or stand kinematic, with nothing to apply: their
    // bodies are not written to at all.
    if (!rb.pushed_) {
        if (b.kinematic) return;
        if (!body.isActive()) {
            b.preStepVelocity = ToGlm(body.getLinearVelocity());
            return;
        }
    }
    if (!b.kinematic) {
        float mass = b.mass > 0.0f && std::isfinite(b.mass) ? b.mass : 1.0f;
        glm::vec3 linearFactor = ToGlm(body.getLinearFactor());
        glm::vec3 angularFactor = ToGlm(body.getAngularFactor());
        // Impulses are divided by the mass, velocity changes are not: an impulse of 6 on a mass of
        // 2 adds 3.
        glm::vec3 dv = rb.pendingImpulse_ / mass + rb.pendingVelocityChange_;
        glm::vec3 dw = ToGlm(body.getInvInertiaTensorWorld() * ToBt(rb.pendingTorqueImpulse_)) +
                       rb.pendingAngularVelocityChange_ + rb.pendingAngularAcceleration_ * seconds;
        // An acceleration is multiplied by the mass because Bullet divides by it again, so its
        // effect does not depend on the mass.
        glm::vec3 force = rb.pendingForce_ + rb.pendingAcceleration_ * mass;
        bool pushed = dv != glm::vec3(0.0f) || dw != glm::vec3(0.0f) || force != glm::vec3(0.0f) ||
                      rb.pendingTorque_ != glm::vec3(0.0f);
        if (pushed) body.activate(true);
        // setLinearVelocity does not apply the axis factors, so frozen axes are masked here;
        // applyCentralForce and applyTorque do it themselves.
        glm::vec3 v = ToGlm(body.getLinearVelocity()) + dv * linearFactor;
        glm::vec3 w = ToGlm(body.getAngularVelocity()) + dw * angularFactor;
        if (body.isActive()) {
            // Dividing cannot turn the velocity around, however large the drag: a drag of 2 over
            // 0.02 seconds divides by 1.04, and a huge one only brings it close to zero.
            if (rb.drag > 0.0f) v *= 1.0f / (1.0f + rb.drag * seconds);
            if (rb.angularDrag > 0.0f) w *= 1.0f / (1.0f + rb.angularDrag * seconds);
        }
        body.setLinearVelocity(ToBt(v));
        body.setAngularVelocity(ToBt(w));
        if (force != glm::vec3(0.0f)) body.applyCentralForce(ToBt(force));
        if (rb.pendingTorque_ != glm::vec3(0.0f)) body.applyTorque(ToBt(rb.pendingTorque_));
        b.preStepVelocity = v;
    }
    // Cleared for kinematic bodies as well, so forces given to one are dropped and do not strike
    // when it later becomes dynamic.
    rb.pendingForce_ = rb.pendingAcceleration_ = rb.pendingImpulse_ = rb.pendingVelocityChange_ =
        glm::vec3(0.0f);
    rb.pendingTorque_ = rb.pendingAngularAcceleration_ = rb.pendingTorqueImpulse_ =
        rb.pendingAngularVelocityChange_ = glm::vec3(0.0f);
    rb.pushed_ = false;
}

void BulletWorld::WriteBack() {
    // Only a body awake after the step, or moved in it, can have moved. Parents first, so that a
    // child's world pose is set under its parent's new one, and in join order among bodies of one
    // depth; the chains are taken once everything has been written.
    std::vector<BodyRecord*>& order = moved_;
    // A new number for each pass marks the bodies already listed, so one that was both moved and
    // awake is written once and no marks need resetting.
    ++mark_;
    for (BodyRecord* b : order) b->mark = mark_;
    for (BodyRecord* b : awake_)
        if (b->mark != mark_) {
            b->mark = mark_;
            order.push_back(b);
        }
    bullet_world::ShallowFirst(order, shallowFirst_);
    // The pieces of a stack share their parent: its frame is worked out once for all of them,
    // with the same arithmetic as Transform::SetPosition and SetRotation, until it changes.
    struct ParentFrame {
        const Transform* parent = nullptr;
        std::uint64_t changes = 0;
        glm::mat4 toLocal{1.0f};
        glm::quat inverseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    } frame;
    std::vector<BodyRecord*>& written = written_;
    written.clear();
    writingBack_ = true;
    for (BodyRecord* b : order) {
        if (!b->inWorld) continue;
        if (!b->moved && (b->kinematic || !b->body->isActive())) continue;
        const btTransform& t = b->body->getWorldTransform();
        glm::quat rotation = ToGlm(t.getRotation());
        // Undoes the offset of BodyFrame to get from the centre of mass back to the object's
        // origin.
        glm::vec3 position = ToGlm(t.getOrigin()) - rotation * (b->scale * b->centerOfMass);
        Transform& transform = b->rb->transform();
        const Transform* parent = transform.parent();
        writing_ = b;
        if (!parent) {
            transform.SetLocalPositionAndRotation(position, rotation);
        } else {
            // The parent alone is not enough as a key: it may move while this loop runs, for
            // instance when it is a body itself, and its change count shows that.
            if (parent != frame.parent || parent->changeCount() != frame.changes) {
                frame.parent = parent;
                frame.changes = parent->changeCount();
                frame.toLocal = glm::inverse(parent->localToWorldMatrix());
                frame.inverseRotation = glm::inverse(parent->rotation());
            }
            transform.SetLocalPositionAndRotation(glm::vec3(frame.toLocal * glm::vec4(position, 1.0f)),
                                                  frame.inverseRotation * rotation);
        }
        writing_ = nullptr;
        written.push_back(b);
    }
    writingBack_ = false;
    for (BodyRecord* b : written) {
        // Recording the written pose makes the next SyncBody see no change; otherwise it would
        // take Bullet's own motion for a move by game code and set the body again.
        b->chain.Capture(*b->rb->gameObject(), nullptr);
        b->moved = false;
    }
    // This is moved_ itself, so clearing it also empties the list for the next step's
    // ApplyPending.
    order.clear();
}
