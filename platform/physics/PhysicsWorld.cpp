/*
 * Joins the Bullet simulation and the contact events into one world. Most calls go straight to
 * bullet_; the rest keep the two sides in step. Step simulates and queues the contact events, and
 * DispatchContacts delivers them afterwards, so their callbacks do not run inside the simulation.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactEvents.h"
#include "platform/physics/Rigidbody.h"

PhysicsWorld::PhysicsWorld()
    : bullet_(std::make_unique<BulletWorld>(*this)), contacts_(std::make_unique<ContactEvents>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components still registered (a world replaced while its scene lives on) are let go first.
    bullet_.reset();
    contacts_.reset();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    // The cast gives null both when no physics is installed and when it is of another type; either
    // way a new PhysicsWorld is installed.
    if (auto* world = dynamic_cast<PhysicsWorld*>(engine.physics())) return *world;
    auto world = std::make_unique<PhysicsWorld>();
    // Taken before the move below empties the pointer; the object itself stays where it is.
    PhysicsWorld& installed = *world;
    installed.engine_ = &engine;
    engine.SetPhysics(std::move(world));
    return installed;
}

PhysicsWorld& PhysicsWorld::Current() {
    return Of(Engine::Current());
}

void PhysicsWorld::Step(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0f)) return;
    bullet_->Step(seconds);
    std::vector<TouchingPair>& touching = bullet_->CollectTouching();
    // Read after the step, so changes made during it count too. If 5 was seen last time and this
    // is 6, the sides of every touching pair are filled again.
    std::uint64_t attachments = bullet_->attachmentChanges();
    contacts_->StepFinished(touching, attachments != seenAttachments_,
                            [this](TouchingPair& pair, bool points) {
                                // Pairs that begin to touch need points and velocity for their
                                // enter event; known pairs need only their sides refreshed.
                                if (points)
                                    bullet_->FillContact(pair);
                                else
                                    bullet_->FillSides(pair);
                            });
    seenAttachments_ = attachments;
    ++steps_;
}

void PhysicsWorld::DispatchContacts() {
    contacts_->Dispatch();
}

glm::vec3 PhysicsWorld::gravity() const {
    return bullet_->gravity();
}
void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    bullet_->SetGravity(gravity);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    bullet_->IgnoreLayerCollision(a, b, ignore);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    return bullet_->GetIgnoreLayerCollision(a, b);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit* hit, bool hitTriggers) {
    return bullet_->Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                       std::uint32_t layerMask, bool hitTriggers,
                                                       bool movingBodies) {
    return bullet_->OverlapSphere(center, radius, layerMask, hitTriggers, movingBodies);
}

void PhysicsWorld::SyncTransforms() {
    bullet_->Sync();
}

PhysicsWorld::QueryBatch::QueryBatch(PhysicsWorld& world) : world_(world) {
    // Tied to the object's lifetime, so the batch also ends on an early return or an exception.
    world_.bullet_->BeginQueryBatch();
}

PhysicsWorld::QueryBatch::~QueryBatch() {
    world_.bullet_->EndQueryBatch();
}

double PhysicsWorld::lastBulletStepSeconds() const {
    return bullet_->lastStepSeconds();
}

int PhysicsWorld::bodyCount() const {
    return bullet_->bodyCount();
}
int PhysicsWorld::colliderCount() const {
    return bullet_->colliderCount();
}

void PhysicsWorld::AddCollider(Collider& collider) {
    // A set record_ marks a collider as already in the world, which makes a second add harmless.
    if (!collider.record_) bullet_->Add(collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (!collider.record_) return;
    // Must come before Remove: the exits are found by the record's id, which is read while the
    // collider is still registered. They wait in the queue for the next dispatch.
    contacts_->ColliderLeft(collider.record_->id);
    bullet_->Remove(collider);
}

void PhysicsWorld::ColliderDestroyed(Collider& collider) {
    // Destruction at the end of a frame tells the others; a scene unload or shutdown does not.
    Engine* engine = engine_ ? engine_ : Engine::TryCurrent();
    // Exits queued by an earlier RemoveCollider are among those delivered here. With no engine, or
    // outside a frame, the collider's queued events are dropped.
    contacts_->ColliderDestroyed(collider, engine && engine->inFrame());
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (!body.record_) bullet_->Add(body);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    bullet_->Remove(body);
}
