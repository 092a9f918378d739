#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"
#include "racers/SpeedBoost.h"

class Collider;

// On a racer: entering a trampoline launches it.
class TrambolinScript : public Component {
public:
    Ref<SpeedBoost> speedBoost;  // the SpeedBoost on the body's object, taken in Awake
    Ref<Rigidbody> _playerRigidbody;

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;

    void Fields(FieldVisitor& visit) override { visit("_playerRigidbody", _playerRigidbody); }
};
