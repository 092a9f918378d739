#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

// A brick wall freed by the hammer, and the forward push of a climbing wall's volume for a
// racer holding the pickaxe (the three push operations are bound to that volume's relay).
class WallInteractions : public Component {
public:
    bool isBroken = false;
    Ref<GameObject> obj;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    void AxeForwardActivatorTriggerEnter(Collider& other);
    void AxeForwardActivatorTriggerStay(Collider& other);
    void AxeForwardActivatorTriggerExit(Collider& other);

    void Fields(FieldVisitor& visit) override {
        visit("isBroken", isBroken);
        visit("obj", obj);
    }
};
