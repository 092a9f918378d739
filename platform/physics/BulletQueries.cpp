/*
 * Answers ray and sphere queries against the Bullet world. Each query checks its arguments, brings
 * the world up to date through SyncForQuery and hands Bullet a callback that filters twice. MayHit
 * first rejects whole objects by their bounds' owner, then ColliderAt and PassesMask settle which
 * collider each reported hit belongs to. The second pass is needed because one body can carry
 * colliders on several layers.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/BulletWorld.h"
#include "platform/physics/BulletWorldDetail.h"

// Raycasts and sphere overlaps, with the layer mask and the trigger choice of the caller.

using bullet_world::TagOf;

namespace {
// Also turns an infinite maxDistance into a finite end point for Bullet.
constexpr float kMaxRayLength = 1.0e5f;
}  // namespace

// The child index is looked up in the body's solids, so that list must keep the order of the
// compound's children. Null means that no single collider can be named, and both callbacks then
// drop the hit.
ColliderRecord* BulletWorld::ColliderAt(const btCollisionObject* object, int childIndex) const {
    const ObjectTag* tag = TagOf(object);
    if (!tag) return nullptr;
    // A body of one collider names it in its tag: most contacts are found without its lists.
    if (tag->kind != ObjectKind::Body || tag->collider) return tag->collider;
    const std::vector<ColliderRecord*>& solids = tag->body->solids;
    if (childIndex >= 0 && childIndex < static_cast<int>(solids.size()))
        return solids[static_cast<size_t>(childIndex)];
    // Without a usable index, such as -1, a lone solid is still unambiguous; with several, none is
    // guessed.
    return solids.size() == 1 ? solids[0] : nullptr;
}

bool BulletWorld::PassesMask(const ColliderRecord& c, std::uint32_t layerMask, bool hitTriggers) const {
    return ((layerMask >> c.layer) & 1u) && (hitTriggers || !c.trigger);
}

// For a body this is only a coarse test: one matching layer among its colliders lets it through,
// so callers must still run PassesMask on the collider actually hit.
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
        // Returning the fraction unchanged lets the ray go on as if it had missed, so a filtered
        // child does not hide what lies behind it.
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
                    bool triggers, bool movingBodies)
        : world_(world), query_(query), mask_(mask), triggers_(triggers), movingBodies_(movingBodies) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!world_.MayHit(object, mask_, triggers_)) return false;
        // The tag can be dereferenced because MayHit has already returned false for an object
        // without one.
        return movingBodies_ || !bullet_world::IsDynamic(*TagOf(object));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // Bullet can also report points where the shapes are still apart; a distance of exactly
        // zero counts as an overlap.
        if (point.getDistance() > 0.0f) return 0.0f;
        // The query may come in on either side, and the child index must be taken from the same
        // side as the other object.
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
    bool movingBodies_;
};

}  // namespace

// Inside a batch only the first query syncs, and later ones reuse that state until the flag is
// cleared, as Step does. With no batch open, each query syncs.
void BulletWorld::SyncForQuery() {
    if (batches_ > 0 && batchSynced_) return;
    Sync();
    batchSynced_ = batches_ > 0;
}

bool BulletWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          std::uint32_t layerMask, RaycastHit* hit, bool hitTriggers) {
    float length = glm::length(direction);
    // The comparisons are negated so that NaN fails them too; an infinite direction is caught by
    // the last test.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(length)) return false;
    SyncForQuery();
    float reach = std::min(maxDistance, kMaxRayLength);
    btVector3 from = ToBt(origin);
    // The direction need not be of unit length: (0, 0, 2) with a reach of 10 ends 10 units away,
    // not 20. A hit fraction of 0.25 then gives a distance of 2.5.
    btVector3 to = ToBt(origin + direction / length * reach);
    RayCallback callback(*this, from, to, layerMask, hitTriggers);
    world_->rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.hit) return false;
    if (hit) {
        hit->point = ToGlm(callback.m_hitPointWorld);
        glm::vec3 normal = ToGlm(callback.m_hitNormalWorld);
        float n = glm::length(normal);
        // A zero normal is passed on as it is, since dividing by its length would give NaN.
        hit->normal = n > 0.0f ? normal / n : normal;
        hit->distance = callback.m_closestHitFraction * reach;
        hit->collider = callback.hit->collider;
    }
    return true;
}

std::vector<Ref<Collider>> BulletWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                      std::uint32_t layerMask, bool hitTriggers,
                                                      bool movingBodies) {
    std::vector<Ref<Collider>> result;
    // A radius of zero is allowed and tests a point; a negative or NaN radius finds nothing.
    if (!(radius >= 0.0f)) return result;
    SyncForQuery();
    // The sphere and its object live on the stack and are never added to the world, so nothing has
    // to be removed afterwards.
    btSphereShape sphere(radius);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(*this, query, layerMask, hitTriggers, movingBodies);
    world_->contactTest(&query, callback);
    // Ids are handed out as colliders join, so the result comes in join order rather than in the
    // order Bullet's tree was walked.
    std::sort(callback.found.begin(), callback.found.end(),
              [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
    for (ColliderRecord* c : callback.found) result.emplace_back(c->collider);
    return result;
}
