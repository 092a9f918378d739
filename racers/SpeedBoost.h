#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"

// On a racer's main body: while shoes (or the oar in water) touch the track the contact counter
// is positive, and the racer is held at a forward speed of at least heldSpeed (15) and
// pressed down.
class SpeedBoost : public Component {
public:
    bool canBoost = true;
    glm::vec3 WaterspeedBoost{0.0f};
    glm::vec3 GroundspeedBoost{0.0f};
    Ref<Rigidbody> playerRb;
    float count = 0.0f;  // contacts, draining at 3 per scaled second
    RoutineHandle rotine;
    float _time = 0.0f;
    float heldSpeed = 15.0f;  // the forward speed the shoes hold; a faster bot's is higher

    // The trampoline launch: straight up and forward, sideways speed cleared.
    void TrambolineJump();
    // Closes canBoost for GameControl.speedBoostCooldown scaled seconds; nothing starts it.
    Routine SpeedCooldownRoutine();

    void FixedUpdate() override;

    void Fields(FieldVisitor& visit) override {
        visit("canBoost", canBoost);
        visit("WaterspeedBoost", WaterspeedBoost);
        visit("GroundspeedBoost", GroundspeedBoost);
        visit("playerRb", playerRb);
        visit("count", count);
        visit("_time", _time);
    }
};
