#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

// A fail volume: the player's first entry loses the level.
class Fail : public Component {
public:
    bool isActive = false;

    void OnTriggerEnter(Collider& other) override;

    void Fields(FieldVisitor& visit) override { visit("isActive", isActive); }
};
