#include "platform/physics/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace {

// Solid colliders closer than this count as touching, so that a body resting on the ground
// keeps its contact while the solver lets it hover a little.
constexpr float kContactOffset = 0.01f;
constexpr float kMaxRayLength = 1.0e5f;
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

const ObjectTag* TagOf(const btCollisionObject* object) {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

const ColliderRecord* RecordOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<const ColliderRecord*>(shape->getUserPointer()) : nullptr;
}

bool IsTrigger(const ObjectTag& t) {
    return t.kind != ObjectKind::Body && t.collider && t.collider->trigger;
}
bool IsMoving(const ObjectTag& t) {
    return t.body != nullptr;
}
bool IsDynamic(const ObjectTag& t) {
    return t.body && !t.body->kinematic;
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

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

int DepthOf(const GameObject& object) {
    int depth = 0;
    for (const GameObject* p = object.parent(); p; p = p->parent()) ++depth;
    return depth;
}

bool IsIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-10f && std::fabs(std::fabs(t.getRotation().w()) - 1.0f) < 1e-6f;
}

}  // namespace

bool PoseChain::Matches(const GameObject& start, const GameObject* stop) const {
    if (!valid_) return false;
    const GameObject* o = &start;
    size_t i = 0;
    while (o != stop) {
        if (!o || i >= links_.size()) return false;
        const Link& link = links_[i];
        const Transform& t = o->transform();
        if (link.object != o || link.position != t.localPosition() || link.rotation != t.localRotation() ||
            link.scale != t.localScale())
            return false;
        o = o->parent();
        ++i;
    }
    return i == links_.size();
}

void PoseChain::Capture(const GameObject& start, const GameObject* stop) {
    links_.clear();
    for (const GameObject* o = &start; o && o != stop; o = o->parent()) {
        const Transform& t = o->transform();
        links_.push_back({o, t.localPosition(), t.localRotation(), t.localScale()});
    }
    valid_ = true;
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
        if (IsTrigger(*a) || IsTrigger(*b)) {
            if (!IsMoving(*a) && !IsMoving(*b)) return false;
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
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    filter_ = std::make_unique<LayerFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Overlaps are pushed apart without adding speed, so a body that lands stays down instead of
    // hopping off the ground and back (which would also end and restart its contact).
    world_->getSolverInfo().m_splitImpulse = 1;
    world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    // Static colliders are moved by Sync, which updates their bounds itself.
    world_->setForceUpdateAllAabbs(false);
    // Bullet keeps these as plain functions; they only read the records the shapes point to.
    gCompoundChildShapePairCallback = ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
    gContactAddedCallback = CombineMaterials;
}

BulletWorld::~BulletWorld() {
    for (auto& b : bodies_) {
        TakeOut(*b, false);
        b->rb->record_ = nullptr;
    }
    for (auto& c : colliders_) {
        RemoveObject(*c, false);
        c->collider->record_ = nullptr;
    }
    world_.reset();
}

void BulletWorld::Add(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->world = &owner_;
    record->bullet = this;
    record->id = nextId_++;
    collider.record_ = record.get();
    colliders_.push_back(std::move(record));
}

void BulletWorld::Remove(Collider& collider) {
    ColliderRecord* c = collider.record_;
    if (!c) return;
    Detach(*c);
    RemoveObject(*c);
    collider.record_ = nullptr;
    std::erase_if(colliders_, [c](const auto& r) { return r.get() == c; });
}

void BulletWorld::Add(Rigidbody& rb) {
    auto record = std::make_unique<BodyRecord>();
    record->rb = &rb;
    record->world = &owner_;
    record->id = nextId_++;
    rb.record_ = record.get();
    bodies_.push_back(std::move(record));
    ++generation_;
    writeOrderDirty_ = true;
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
    }
    b->colliders.clear();
    rb.record_ = nullptr;
    std::erase_if(bodies_, [b](const auto& r) { return r.get() == b; });
    ++generation_;
    writeOrderDirty_ = true;
}

btRigidBody* BulletWorld::BulletBody(const Rigidbody& rb) {
    return rb.record_ ? rb.record_->body.get() : nullptr;
}

void BulletWorld::Sync() {
    bool reresolve = generation_ != syncedGeneration_;
    syncedGeneration_ = generation_;
    for (auto& b : bodies_) SyncBody(*b);
    for (auto& c : colliders_) SyncCollider(*c, reresolve);
    for (auto& b : bodies_) {
        if (b->dirty) RebuildBody(*b);
        PlaceParts(*b);
    }
}

void BulletWorld::SyncBody(BodyRecord& b) {
    const Rigidbody& rb = *b.rb;
    if (rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.gravity ||
        !(rb.constraints == b.constraints) || rb.collisionDetection != b.detection ||
        rb.centerOfMass != b.centerOfMass)
        b.dirty = true;
    const GameObject& object = *rb.gameObject();
    if (b.chain.Matches(object, nullptr)) return;
    glm::vec3 scale = object.transform().lossyScale();
    if (scale != b.scale) {
        b.scale = scale;
        for (ColliderRecord* c : b.colliders) {
            c->keyValid = false;
            c->chain.Invalidate();
        }
        b.dirty = true;
    }
    b.depth = DepthOf(object);
    writeOrderDirty_ = true;
    if (b.inWorld && !b.dirty) {
        // Game code moved the object: the body jumps there and keeps its velocity.
        btTransform frame = BodyFrame(b);
        b.body->setWorldTransform(frame);
        b.body->setInterpolationWorldTransform(frame);
        b.body->activate(true);
        world_->updateSingleAabb(b.body.get());
    }
    b.chain.Capture(object, nullptr);
}

BodyRecord* BulletWorld::FindBody(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->parent())
        if (const Rigidbody* rb = o->GetComponent<Rigidbody>();
            rb && rb->record_ && rb->record_->world == &owner_)
            return rb->record_;
    return nullptr;
}

void BulletWorld::SyncCollider(ColliderRecord& c, bool reresolve) {
    const Collider& collider = *c.collider;
    const GameObject& object = *collider.gameObject();
    const GameObject* stop = c.body ? c.body->rb->gameObject() : nullptr;
    bool moved = !c.chain.Matches(object, stop);
    if (moved || reresolve) {
        BodyRecord* body = FindBody(object);
        if (body != c.body) {
            Detach(c);
            Attach(c, body);
            stop = body ? body->rb->gameObject() : nullptr;
            moved = true;
        }
    }

    ColliderShape shape = collider.shape();
    glm::vec3 scale = moved || !c.keyValid ? glm::abs(object.transform().lossyScale()) : c.key.scale;
    ShapeKey key = MakeKey(c, shape, scale);
    bool trigger = collider.isTrigger;
    int layer = ValidLayer(c, object.layer());
    c.friction = collider.friction;
    c.bounciness = collider.bounciness;
    c.reportContacts = collider.reportContacts;
    bool reshape = !c.keyValid || !(key == c.key);
    bool reflag = trigger != c.trigger || layer != c.layer;
    if (moved) c.chain.Capture(object, stop);

    if (reshape || reflag) {
        // Nothing in the Bullet world may point at a shape that is about to be freed.
        if (c.body) {
            TakeOut(*c.body);
            c.body->dirty = true;
        }
        RemoveObject(c);
        c.trigger = trigger;
        c.layer = layer;
        if (reshape) BuildShape(c, shape, key);
        if (!c.body) BuildStatic(c);
        return;
    }
    if (c.body) {
        if (moved && !c.body->dirty) {
            c.local = BodyFrame(*c.body).inverse() * ColliderFrame(c);
            if (c.childIndex >= 0) {
                static_cast<btCompoundShape*>(c.body->shape.get())
                    ->updateChildTransform(c.childIndex, c.local);
                c.body->body->activate();
            }
        }
    } else if (!c.objectInWorld) {
        if (c.shape) BuildStatic(c);
    } else if (moved) {
        MoveStatic(c);
    }
}

void BulletWorld::Attach(ColliderRecord& c, BodyRecord* body) {
    c.body = body;
    c.keyValid = false;
    c.chain.Invalidate();
    c.childIndex = -1;
    if (body) {
        body->colliders.push_back(&c);
        TakeOut(*body);
        body->dirty = true;
    }
}

void BulletWorld::Detach(ColliderRecord& c) {
    RemoveObject(c);
    if (c.body) {
        std::erase(c.body->colliders, &c);
        TakeOut(*c.body);
        c.body->dirty = true;
        c.body = nullptr;
    }
    c.childIndex = -1;
}

int BulletWorld::ValidLayer(ColliderRecord& c, int layer) {
    if (layer >= 0 && layer < kLayerCount) return layer;
    if (!c.warnedLayer) {
        Log::Error(c.collider->typeName() + " on \"" + PathOf(*c.collider->gameObject()) + "\": layer " +
                   std::to_string(layer) + " is outside 0..31; it collides as layer 0");
        c.warnedLayer = true;
    }
    return 0;
}

ShapeKey BulletWorld::MakeKey(ColliderRecord& c, const ColliderShape& shape, const glm::vec3& scale) {
    ShapeKey key;
    key.kind = shape.kind;
    key.scale = scale;
    key.center = shape.center;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            key.size = shape.size;
            break;
        case ColliderShape::Kind::Sphere:
            key.radius = shape.radius;
            break;
        case ColliderShape::Kind::Capsule:
            key.radius = shape.radius;
            key.height = shape.height;
            key.direction = shape.direction;
            if (key.direction < 0 || key.direction > 2) {
                if (!c.warnedDirection) {
                    Log::Error("CapsuleCollider on \"" + PathOf(*c.collider->gameObject()) +
                               "\": direction " + std::to_string(key.direction) +
                               " is not 0, 1 or 2; using 1 (y)");
                    c.warnedDirection = true;
                }
                key.direction = 1;
            }
            break;
        case ColliderShape::Kind::Mesh:
            key.center = glm::vec3(0.0f);
            key.meshVersion = shape.meshVersion;
            // Bullet moves only convex shapes in dynamic bodies.
            key.hull = shape.convex || (c.body && !c.body->rb->isKinematic);
            if (key.hull && !shape.convex && shape.vertices && !shape.vertices->empty() && !c.warnedHull) {
                Log::Warning("MeshCollider on \"" + PathOf(*c.collider->gameObject()) +
                             "\": a dynamic body cannot carry a concave mesh; its convex hull is used");
                c.warnedHull = true;
            }
            break;
    }
    return key;
}

void BulletWorld::BuildShape(ColliderRecord& c, const ColliderShape& shape, const ShapeKey& key) {
    c.shape.reset();
    c.mesh.reset();
    const glm::vec3 s = key.scale;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            c.shape = std::make_unique<btBoxShape>(ToBt(glm::abs(key.size) * s * 0.5f));
            break;
        case ColliderShape::Kind::Sphere:
            c.shape = std::make_unique<btSphereShape>(std::fabs(key.radius) * std::max({s.x, s.y, s.z}));
            break;
        case ColliderShape::Kind::Capsule: {
            int axis = key.direction;
            float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float radius = std::fabs(key.radius) * across;
            float cylinder = std::max(0.0f, std::fabs(key.height) * s[axis] - 2.0f * radius);
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 2)
                c.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            else
                c.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            if (!shape.vertices || !shape.triangles || shape.vertices->empty() || shape.triangles->size() < 3)
                break;
            const std::vector<glm::vec3>& vertices = *shape.vertices;
            const std::vector<int>& triangles = *shape.triangles;
            if (key.hull) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const glm::vec3& v : vertices) hull->addPoint(ToBt(v * s), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.0f);
                c.shape = std::move(hull);
            } else {
                c.mesh = std::make_unique<btTriangleMesh>(true, false);
                for (size_t i = 0; i + 2 < triangles.size(); i += 3)
                    c.mesh->addTriangle(ToBt(vertices[static_cast<size_t>(triangles[i])] * s),
                                        ToBt(vertices[static_cast<size_t>(triangles[i + 1])] * s),
                                        ToBt(vertices[static_cast<size_t>(triangles[i + 2])] * s), false);
                c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true, true);
            }
            break;
        }
    }
    if (c.shape) c.shape->setUserPointer(&c);
    c.key = key;
    c.keyValid = true;
}

btTransform BulletWorld::ColliderFrame(const ColliderRecord& c) const {
    const Transform& t = c.collider->transform();
    glm::vec3 position = t.position();
    glm::quat rotation = t.rotation();
    glm::vec3 center = c.key.kind == ColliderShape::Kind::Mesh ? glm::vec3(0.0f) : c.key.center;
    glm::vec3 offset = rotation * (t.lossyScale() * center);
    return btTransform(ToBt(rotation), ToBt(position + offset));
}

btTransform BulletWorld::BodyFrame(const BodyRecord& b) const {
    const Transform& t = b.rb->transform();
    glm::quat rotation = t.rotation();
    return btTransform(ToBt(rotation), ToBt(t.position() + rotation * (b.scale * b.rb->centerOfMass)));
}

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
    c.tag = {ObjectKind::Static, &c, nullptr};
    c.object->setUserPointer(&c.tag);
    world_->addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Bullet skips the bounds of a sleeping object in every step; MoveStatic updates them.
    c.object->setActivationState(ISLAND_SLEEPING);
    c.objectInWorld = true;
    btVector3 min, max;
    c.object->getCollisionShape()->getAabb(frame, min, max);
    WakeBodiesNear(min, max);
}

void BulletWorld::MoveStatic(ColliderRecord& c) {
    btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
    WakeBodiesNear(proxy->m_aabbMin, proxy->m_aabbMax);
    btTransform frame = ColliderFrame(c);
    c.object->setWorldTransform(frame);
    c.object->setInterpolationWorldTransform(frame);
    world_->updateSingleAabb(c.object.get());
    WakeBodiesNear(proxy->m_aabbMin, proxy->m_aabbMax);
}

void BulletWorld::RemoveObject(ColliderRecord& c, bool wakeNeighbours) {
    if (!c.objectInWorld) return;
    // Bodies resting on it would sleep on in the air.
    if (btBroadphaseProxy* proxy = c.object->getBroadphaseHandle(); proxy && wakeNeighbours)
        WakeBodiesNear(proxy->m_aabbMin, proxy->m_aabbMax);
    world_->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
}

void BulletWorld::TakeOut(BodyRecord& b, bool wakeNeighbours) {
    if (b.inWorld) {
        if (wakeNeighbours) {
            btVector3 min, max;
            b.body->getAabb(min, max);
            WakeBodiesNear(min, max);
        }
        world_->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    for (ColliderRecord* c : b.colliders)
        if (c->tag.kind == ObjectKind::BodyPart) RemoveObject(*c, false);
}

void BulletWorld::RebuildBody(BodyRecord& b) {
    TakeOut(b);
    Rigidbody& rb = *b.rb;
    const GameObject& object = *rb.gameObject();
    bool wasKinematic = b.kinematic;
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.constraints = rb.constraints;
    b.detection = rb.collisionDetection;
    b.centerOfMass = rb.centerOfMass;
    b.scale = object.transform().lossyScale();
    b.depth = DepthOf(object);
    writeOrderDirty_ = true;

    btTransform frame = BodyFrame(b);
    btTransform toBody = frame.inverse();
    b.solids.clear();
    b.layers = 0;
    for (ColliderRecord* c : b.colliders) {
        c->childIndex = -1;
        if (!c->shape) continue;
        c->local = toBody * ColliderFrame(*c);
        bool part = c->trigger || (c->key.kind == ColliderShape::Kind::Mesh && !c->key.hull);
        if (part) continue;
        c->childIndex = static_cast<int>(b.solids.size());
        b.solids.push_back(c);
        b.layers |= 1u << c->layer;
    }
    if (b.solids.empty()) {
        b.shape = std::make_unique<btEmptyShape>();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (ColliderRecord* c : b.solids) compound->addChildShape(c->local, c->shape.get());
        b.shape = std::move(compound);
    }

    float mass = rb.mass;
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (!b.warnedMass) {
            Log::Error("Rigidbody on \"" + PathOf(object) + "\": mass " + std::to_string(mass) +
                       " must be above 0; using 1");
            b.warnedMass = true;
        }
        mass = 1.0f;
    }
    b.mass = rb.mass;
    btScalar bulletMass = b.kinematic ? 0.0f : mass;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (!b.kinematic) {
        if (b.solids.empty())
            inertia = btVector3(1.0f, 1.0f, 1.0f) * (0.1f * mass);  // a ball of half a unit
        else if (b.solids.size() == 1 && IsIdentity(b.solids[0]->local))
            b.solids[0]->shape->calculateLocalInertia(mass, inertia);
        else
            b.shape->calculateLocalInertia(mass, inertia);
    }

    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(bulletMass, nullptr, b.shape.get(), inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setLinearVelocity(ToBt(rb.velocity_));
        b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
    } else {
        b.body->setCollisionShape(b.shape.get());
        b.body->setMassProps(bulletMass, inertia);
    }
    if (b.built && wasKinematic != b.kinematic) {
        b.body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        b.body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    b.body->updateInertiaTensor();
    b.body->setDamping(0.0f, 0.0f);  // drag is applied by the world, without Bullet's 0..1 clamp

    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    int bodyFlags = b.body->getFlags();
    b.body->setFlags(b.gravity ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY
                               : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(b.gravity ? world_->getGravity() : btVector3(0.0f, 0.0f, 0.0f));
    b.body->setLinearFactor(ToBt(b.constraints.positionFactor()));
    b.body->setAngularFactor(ToBt(b.constraints.rotationFactor()));
    b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (b.kinematic) {
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0.0f);
    }
    if (b.detection == CollisionDetection::Continuous && !b.solids.empty()) {
        btVector3 min, max;
        b.shape->getAabb(btTransform::getIdentity(), min, max);
        btVector3 half = (max - min) * 0.5f;
        btScalar inner = std::min({half.x(), half.y(), half.z()});
        b.body->setCcdMotionThreshold(inner * 0.5f);
        b.body->setCcdSweptSphereRadius(inner * 0.8f);
    } else {
        b.body->setCcdMotionThreshold(0.0f);
        b.body->setCcdSweptSphereRadius(0.0f);
    }
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.tag = {ObjectKind::Body, nullptr, &b};
    b.body->setUserPointer(&b.tag);
    world_->addRigidBody(b.body.get());
    b.inWorld = true;

    for (ColliderRecord* c : b.colliders) {
        if (!c->shape || c->childIndex >= 0) continue;
        c->object = std::make_unique<btCollisionObject>();
        c->object->setCollisionShape(c->shape.get());
        btTransform pose = frame * c->local;
        c->object->setWorldTransform(pose);
        c->object->setInterpolationWorldTransform(pose);
        int partFlags = btCollisionObject::CF_KINEMATIC_OBJECT;
        partFlags |= c->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE
                                : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        c->object->setCollisionFlags(partFlags);
        c->object->forceActivationState(DISABLE_DEACTIVATION);
        c->tag = {ObjectKind::BodyPart, c, &b};
        c->object->setUserPointer(&c->tag);
        world_->addCollisionObject(c->object.get(), btBroadphaseProxy::KinematicFilter,
                                   btBroadphaseProxy::AllFilter);
        c->objectInWorld = true;
    }
    b.dirty = false;
    b.built = true;
    b.chain.Capture(object, nullptr);
}

void BulletWorld::PlaceParts(BodyRecord& b) {
    if (!b.inWorld) return;
    const btTransform& frame = b.body->getWorldTransform();
    for (ColliderRecord* c : b.colliders) {
        if (!c->objectInWorld || c->tag.kind != ObjectKind::BodyPart) continue;
        btTransform pose = frame * c->local;
        c->object->setWorldTransform(pose);
        c->object->setInterpolationWorldTransform(pose);
        world_->updateSingleAabb(c->object.get());
    }
}

void BulletWorld::ApplyPending(BodyRecord& b, float seconds) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.moved = false;
    if (rb.movePosition_ || rb.moveRotation_) {
        const btTransform& now = body.getWorldTransform();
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
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
        world_->updateSingleAabb(&body);
    }
    if (!b.kinematic) {
        float mass = b.mass > 0.0f && std::isfinite(b.mass) ? b.mass : 1.0f;
        glm::vec3 linearFactor = ToGlm(body.getLinearFactor());
        glm::vec3 angularFactor = ToGlm(body.getAngularFactor());
        glm::vec3 dv = rb.pendingImpulse_ / mass + rb.pendingVelocityChange_;
        glm::vec3 dw = ToGlm(body.getInvInertiaTensorWorld() * ToBt(rb.pendingTorqueImpulse_)) +
                       rb.pendingAngularVelocityChange_ + rb.pendingAngularAcceleration_ * seconds;
        glm::vec3 force = rb.pendingForce_ + rb.pendingAcceleration_ * mass;
        bool pushed = dv != glm::vec3(0.0f) || dw != glm::vec3(0.0f) || force != glm::vec3(0.0f) ||
                      rb.pendingTorque_ != glm::vec3(0.0f);
        if (pushed) body.activate(true);
        glm::vec3 v = ToGlm(body.getLinearVelocity()) + dv * linearFactor;
        glm::vec3 w = ToGlm(body.getAngularVelocity()) + dw * angularFactor;
        if (body.isActive()) {
            if (rb.drag > 0.0f) v *= 1.0f / (1.0f + rb.drag * seconds);
            if (rb.angularDrag > 0.0f) w *= 1.0f / (1.0f + rb.angularDrag * seconds);
        }
        body.setLinearVelocity(ToBt(v));
        body.setAngularVelocity(ToBt(w));
        if (force != glm::vec3(0.0f)) body.applyCentralForce(ToBt(force));
        if (rb.pendingTorque_ != glm::vec3(0.0f)) body.applyTorque(ToBt(rb.pendingTorque_));
        b.preStepVelocity = v;
    }
    rb.pendingForce_ = rb.pendingAcceleration_ = rb.pendingImpulse_ = rb.pendingVelocityChange_ =
        glm::vec3(0.0f);
    rb.pendingTorque_ = rb.pendingAngularAcceleration_ = rb.pendingTorqueImpulse_ =
        rb.pendingAngularVelocityChange_ = glm::vec3(0.0f);
}

void BulletWorld::Step(float seconds) {
    Sync();
    for (auto& b : bodies_) {
        if (!b->inWorld) continue;
        ApplyPending(*b, seconds);
        if (b->moved) PlaceParts(*b);
    }
    // One step of exactly this length: the engine's accumulator owns the rest.
    world_->stepSimulation(seconds, 0);
    WriteBack();
}

void BulletWorld::WriteBack() {
    if (writeOrderDirty_) {
        writeOrder_.clear();
        for (auto& b : bodies_) writeOrder_.push_back(b.get());
        std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                         [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
        writeOrderDirty_ = false;
    }
    // Parents first, so that a child's world pose is set under its parent's new one; the chains
    // are taken once everything has been written.
    std::vector<BodyRecord*> written;
    for (BodyRecord* b : writeOrder_) {
        if (!b->inWorld) continue;
        if (!b->moved && (b->kinematic || !b->body->isActive())) continue;
        const btTransform& t = b->body->getWorldTransform();
        glm::quat rotation = ToGlm(t.getRotation());
        glm::vec3 position = ToGlm(t.getOrigin()) - rotation * (b->scale * b->centerOfMass);
        Transform& transform = b->rb->transform();
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        written.push_back(b);
    }
    for (BodyRecord* b : written) {
        b->chain.Capture(*b->rb->gameObject(), nullptr);
        b->moved = false;
    }
}

void BulletWorld::WakeBodiesNear(const btVector3& min, const btVector3& max) {
    for (auto& b : bodies_) {
        if (!b->inWorld || b->kinematic || b->body->isActive()) continue;
        btVector3 bmin, bmax;
        b->body->getAabb(bmin, bmax);
        if (TestAabbAgainstAabb2(min, max, bmin, bmax)) b->body->activate(true);
    }
}

ColliderRecord* BulletWorld::ColliderAt(const btCollisionObject* object, int childIndex) const {
    const ObjectTag* tag = TagOf(object);
    if (!tag) return nullptr;
    if (tag->kind != ObjectKind::Body) return tag->collider;
    const std::vector<ColliderRecord*>& solids = tag->body->solids;
    if (childIndex >= 0 && childIndex < static_cast<int>(solids.size()))
        return solids[static_cast<size_t>(childIndex)];
    return solids.size() == 1 ? solids[0] : nullptr;
}

glm::vec3 BulletWorld::ReportVelocity(const ColliderRecord& c) const {
    if (!c.body || !c.body->inWorld) return glm::vec3(0.0f);
    return c.body->kinematic ? ToGlm(c.body->body->getLinearVelocity()) : c.body->preStepVelocity;
}

void BulletWorld::CollectTouching(std::vector<TouchingPair>& out) const {
    struct Touch {
        ColliderRecord* a;
        ColliderRecord* b;
        bool trigger;
        int reporter;
        bool hasPoint;
        ContactPoint point;
    };
    auto reports = [](const ColliderRecord& self, const ColliderRecord& other) {
        return self.trigger && self.reportContacts && !other.trigger;
    };
    std::vector<Touch> touches;
    int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
        int count = manifold->getNumContacts();
        if (count == 0) continue;
        const ObjectTag* tag0 = TagOf(manifold->getBody0());
        const ObjectTag* tag1 = TagOf(manifold->getBody1());
        if (!tag0 || !tag1) continue;
        bool trigger = IsTrigger(*tag0) || IsTrigger(*tag1);
        float threshold = trigger ? 0.0f : kContactOffset;
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > threshold) continue;
            ColliderRecord* c0 = ColliderAt(manifold->getBody0(), point.m_index0);
            ColliderRecord* c1 = ColliderAt(manifold->getBody1(), point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Bullet's normal points from body 1 toward body 0.
            glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
            if (c0->id > c1->id) {
                std::swap(c0, c1);
                normal = -normal;
            }
            glm::vec3 middle =
                0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
            int reporter = !trigger ? 0 : reports(*c0, *c1) ? 1 : reports(*c1, *c0) ? 2 : 0;
            touches.push_back({c0,
                               c1,
                               trigger,
                               reporter,
                               !trigger || reporter != 0,
                               {middle, normal, point.getDistance()}});
            // One point is enough to know a trigger pair overlaps, unless it reports contacts.
            if (trigger && reporter == 0) break;
        }
    }
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return x.a->id != y.a->id ? x.a->id < y.a->id : x.b->id < y.b->id;
    });
    out.clear();
    for (const Touch& t : touches) {
        if (out.empty() || out.back().a != t.a || out.back().b != t.b) {
            TouchingPair pair;
            pair.a = t.a;
            pair.b = t.b;
            pair.trigger = t.trigger;
            pair.reporter = t.reporter;
            pair.relativeVelocity = ReportVelocity(*t.b) - ReportVelocity(*t.a);
            out.push_back(std::move(pair));
        }
        if (t.hasPoint) out.back().points.push_back(t.point);
    }
    for (TouchingPair& pair : out)
        if (pair.reporter != 0)
            std::stable_sort(
                pair.points.begin(), pair.points.end(),
                [](const ContactPoint& x, const ContactPoint& y) { return x.separation < y.separation; });
}

bool BulletWorld::PassesMask(const ColliderRecord& c, std::uint32_t layerMask, bool hitTriggers) const {
    return ((layerMask >> c.layer) & 1u) && (hitTriggers || !c.trigger);
}

bool BulletWorld::MayHit(const btCollisionObject* object, std::uint32_t layerMask, bool hitTriggers) const {
    const ObjectTag* tag = TagOf(object);
    if (!tag) return false;
    if (tag->kind == ObjectKind::Body) return (tag->body->layers & layerMask) != 0;
    return PassesMask(*tag->collider, layerMask, hitTriggers);
}

namespace {

class RayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    RayCallback(const BulletWorld& world, const btVector3& from, const btVector3& to, std::uint32_t mask,
                bool triggers)
        : ClosestRayResultCallback(from, to), world_(world), mask_(mask), triggers_(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world_.MayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound, Bullet puts the child index in the triangle index.
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = world_.ColliderAt(result.m_collisionObject, child);
        if (!c || !world_.PassesMask(*c, mask_, triggers_)) return m_closestHitFraction;
        hit = c;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    ColliderRecord* hit = nullptr;

private:
    const BulletWorld& world_;
    std::uint32_t mask_;
    bool triggers_;
};

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const BulletWorld& world, const btCollisionObject& query, std::uint32_t mask,
                    bool triggers)
        : world_(world), query_(query), mask_(mask), triggers_(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return world_.MayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        if (point.getDistance() > 0.0f) return 0.0f;
        bool firstIsQuery = wrap0->getCollisionObject() == &query_;
        const btCollisionObjectWrapper* other = firstIsQuery ? wrap1 : wrap0;
        ColliderRecord* c = world_.ColliderAt(other->getCollisionObject(), firstIsQuery ? index1 : index0);
        if (c && world_.PassesMask(*c, mask_, triggers_) &&
            std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0.0f;
    }

    std::vector<ColliderRecord*> found;

private:
    const BulletWorld& world_;
    const btCollisionObject& query_;
    std::uint32_t mask_;
    bool triggers_;
};

}  // namespace

bool BulletWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          std::uint32_t layerMask, RaycastHit* hit, bool hitTriggers) {
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(length)) return false;
    Sync();
    float reach = std::min(maxDistance, kMaxRayLength);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + direction / length * reach);
    RayCallback callback(*this, from, to, layerMask, hitTriggers);
    world_->rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.hit) return false;
    if (hit) {
        hit->point = ToGlm(callback.m_hitPointWorld);
        glm::vec3 normal = ToGlm(callback.m_hitNormalWorld);
        float n = glm::length(normal);
        hit->normal = n > 0.0f ? normal / n : normal;
        hit->distance = callback.m_closestHitFraction * reach;
        hit->collider = callback.hit->collider;
    }
    return true;
}

std::vector<Ref<Collider>> BulletWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                      std::uint32_t layerMask, bool hitTriggers) {
    std::vector<Ref<Collider>> result;
    if (!(radius >= 0.0f)) return result;
    Sync();
    btSphereShape sphere(radius);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(*this, query, layerMask, hitTriggers);
    world_->contactTest(&query, callback);
    std::sort(callback.found.begin(), callback.found.end(),
              [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
    for (ColliderRecord* c : callback.found) result.emplace_back(c->collider);
    return result;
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
}
