/*
 * Keeps a racer at a minimum forward speed on each physics step while the contact counter is above
 * zero, draining that counter as it goes.
 */
#include "racers/SpeedBoost.h"

#include "platform/core/Time.h"
#include "session/GameControl.h"

void SpeedBoost::FixedUpdate() {
    if (count <= 0.0f) {
        count = 0.0f;
        return;
    }
    count -= 3.0f * Time::fixedDeltaTime();
    if (!isActiveAndEnabled()) {
        count = 0.0f;
        return;
    }
    glm::vec3 velocity = playerRb->velocity();
    // A racer already at heldSpeed or faster keeps its speed and gets no downward push.
    if (velocity.z < heldSpeed) {
        playerRb->AddForce(glm::vec3(0.0f, 1.0f, 0.0f) * -30.0f);
        velocity.z = heldSpeed;
        playerRb->SetVelocity(velocity);
    }
}

void SpeedBoost::TrambolineJump() {
    playerRb->SetVelocity(glm::vec3(0.0f, 30.0f, 11.0f));
}

Routine SpeedBoost::SpeedCooldownRoutine() {
    canBoost = false;
    co_await WaitSeconds(GameControl::I()->speedBoostCooldown);
    canBoost = true;
}
