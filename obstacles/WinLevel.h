#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

// A win volume: the player entering it wins the level.
class WinLevel : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
};
