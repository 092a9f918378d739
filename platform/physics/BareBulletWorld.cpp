/*
 * Builds a second, plain Bullet world out of the objects of an existing one and measures it. The
 * constructor walks the source world once and makes a fresh object for each one it finds, while
 * collision shapes, user pointers and the pair filter stay shared with the source. After that the
 * copy runs on its own: Step advances it, and the counting methods read its object list, pair
 * cache and contact manifolds as the last step left them.
 */
#include "platform/physics/BareBulletWorld.h"

#include <vector>

#include "platform/physics/BulletWorld.h"
#include "platform/physics/PhysicsWorld.h"

// Member order matters: the world is built from the four members above it and is destroyed before
// them. The objects come last, so they are freed while the world still exists.
struct BareBulletWorld::Parts {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // Runs before the members are destroyed. Without it the object list would be freed first, and
    // the world's own destructor would walk pointers to freed objects.
    ~Parts() {
        for (auto& object : objects) world.removeCollisionObject(object.get());
    }
};

BareBulletWorld::BareBulletWorld(PhysicsWorld& source) : parts_(std::make_unique<Parts>()) {
    btDiscreteDynamicsWorld& from = source.bullet_->bulletWorld();
    btDiscreteDynamicsWorld& to = parts_->world;
    to.setGravity(from.getGravity());
    to.getSolverInfo() = from.getSolverInfo();
    // The layer matrix decides which pairs exist at all: the copy keeps it.
    to.getPairCache()->setOverlapFilterCallback(from.getPairCache()->getOverlapFilterCallback());
    to.setForceUpdateAllAabbs(false);
    const btCollisionObjectArray& objects = from.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* object = objects[i];
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        std::unique_ptr<btCollisionObject> copy;
        if (const btRigidBody* body = btRigidBody::upcast(object)) {
            // Bullet stores the inverse: 0.5 gives back a mass of 2. An inverse of 0 means an
            // immovable body and stays 0, which also avoids the division by zero.
            btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
            btVector3 inv = body->getInvInertiaDiagLocal();
            btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                              inv.z() > 0 ? 1 / inv.z() : 0);
            btRigidBody::btRigidBodyConstructionInfo info(
                mass, nullptr, const_cast<btCollisionShape*>(body->getCollisionShape()), inertia);
            auto rigid = std::make_unique<btRigidBody>(info);
            // Flags go on before addRigidBody, which reads them to tell static bodies from moving
            // ones and to decide whether to hand out the world's gravity.
            rigid->setCollisionFlags(body->getCollisionFlags());
            rigid->setFlags(body->getFlags());
            rigid->setLinearFactor(body->getLinearFactor());
            rigid->setAngularFactor(body->getAngularFactor());
            rigid->setSleepingThresholds(body->getLinearSleepingThreshold(),
                                         body->getAngularSleepingThreshold());
            rigid->setLinearVelocity(body->getLinearVelocity());
            rigid->setAngularVelocity(body->getAngularVelocity());
            rigid->setWorldTransform(body->getWorldTransform());
            // Both poses are the same, so a kinematic copy does not appear to have travelled
            // before its first step.
            rigid->setInterpolationWorldTransform(body->getWorldTransform());
            rigid->setUserPointer(body->getUserPointer());
            rigid->setCcdMotionThreshold(body->getCcdMotionThreshold());
            rigid->setCcdSweptSphereRadius(body->getCcdSweptSphereRadius());
            // Bullet's own way with bodies at rest: a kinematic body that stands still sleeps.
            bool still = body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero();
            rigid->forceActivationState(!body->isKinematicObject() ? body->getActivationState()
                                        : still                    ? ISLAND_SLEEPING
                                                                   : ACTIVE_TAG);
            btRigidBody* raw = rigid.get();
            copy = std::move(rigid);
            to.addRigidBody(raw, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
            // Set after adding, because addRigidBody may overwrite a body's gravity with the
            // world's.
            raw->setGravity(body->getGravity());
        } else {
            copy = std::make_unique<btCollisionObject>();
            copy->setCollisionShape(const_cast<btCollisionShape*>(object->getCollisionShape()));
            copy->setCollisionFlags(object->getCollisionFlags());
            copy->setWorldTransform(object->getWorldTransform());
            copy->setInterpolationWorldTransform(object->getWorldTransform());
            copy->setUserPointer(object->getUserPointer());
            to.addCollisionObject(copy.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
            copy->forceActivationState(object->getActivationState());
        }
        parts_->objects.push_back(std::move(copy));
    }
}

BareBulletWorld::~BareBulletWorld() = default;

void BareBulletWorld::Step(float seconds) {
    // With 0 substeps Bullet takes the whole time as one step instead of cutting it into fixed
    // slices: 0.02 seconds is one step of 0.02.
    parts_->world.stepSimulation(seconds, 0);
}

int BareBulletWorld::objectCount() const {
    return static_cast<int>(parts_->objects.size());
}

int BareBulletWorld::pairCount() const {
    return parts_->world.getPairCache()->getNumOverlappingPairs();
}

int BareBulletWorld::touchingCount() const {
    int touching = 0;
    // A manifold can outlive its contact points, so empty ones are left out: manifolds with 4, 0
    // and 1 points count as 2.
    for (int i = 0; i < parts_->dispatcher.getNumManifolds(); ++i)
        if (parts_->dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0) ++touching;
    return touching;
}

int BareBulletWorld::dynamicCount() const {
    int count = 0;
    for (const auto& object : parts_->objects)
        if (btRigidBody::upcast(object.get()) && !object->isStaticOrKinematicObject()) ++count;
    return count;
}

int BareBulletWorld::awakeDynamicCount() const {
    int count = 0;
    // The upcast gives null for plain collision objects, which keeps standalone colliders and
    // triggers out of the count.
    for (const auto& object : parts_->objects)
        if (btRigidBody::upcast(object.get()) && !object->isStaticOrKinematicObject() && object->isActive())
            ++count;
    return count;
}
