/*
 * Passes trigger and collision callbacks on to the matching event lists. A trigger entry fires two
 * lists in turn, the second of which also receives this object, so its listeners know which relay
 * was touched.
 */
#include "obstacles/CollisionEventsSender.h"

void CollisionEventsSender::OnTriggerEnter(Collider& other) {
    onTriggerEnter.Invoke(other);
    onTriggerEnterTransform.Invoke(other, *gameObject());
}

void CollisionEventsSender::OnTriggerStay(Collider& other) {
    onTriggerStay.Invoke(other);
}

void CollisionEventsSender::OnTriggerExit(Collider& other) {
    onTriggerExit.Invoke(other);
}

void CollisionEventsSender::OnCollisionEnter(Collision& collision) {
    onCollisionEnter.Invoke(collision);
}

void CollisionEventsSender::OnCollisionExit(Collision& collision) {
    onCollisionExit.Invoke(collision);
}
