#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

// A coin on the track: the player collects it, a bot only knocks it away.
class Collectable : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    void CoinEffectSpawn(Collider& other);
};
