#pragma once

#include "obstacles/CustomCollisionEvent.h"
#include "obstacles/CustomTriggerEvent.h"
#include "obstacles/CustomTriggerTransformEvent.h"
#include "platform/core/Component.h"

// Relays this object's contacts and trigger events to calls bound in the scene. A tool model's
// trigger sets "reportContacts" on its collider to get the contact lists as well.
class CollisionEventsSender : public Component {
public:
    CustomCollisionEvent onCollisionEnter;
    CustomCollisionEvent onCollisionExit;
    CustomTriggerEvent onTriggerEnter;
    CustomTriggerEvent onTriggerExit;
    CustomTriggerEvent onTriggerStay;
    CustomTriggerTransformEvent onTriggerEnterTransform;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(Collision& collision) override;
    void OnCollisionExit(Collision& collision) override;

    void Fields(FieldVisitor& visit) override {
        visit("onCollisionEnter", onCollisionEnter);
        visit("onCollisionExit", onCollisionExit);
        visit("onTriggerEnter", onTriggerEnter);
        visit("onTriggerExit", onTriggerExit);
        visit("onTriggerStay", onTriggerStay);
        visit("onTriggerEnterTransform", onTriggerEnterTransform);
    }
};
