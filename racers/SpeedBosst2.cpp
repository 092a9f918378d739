/*
 * Pushes a body when its trigger leaves ground or water, then closes canBoost until the cooldown
 * routine or the frame timer reopens it, whichever is first.
 */
#include "racers/SpeedBosst2.h"

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "session/GameControl.h"

// The frame timer reopens the booster after 0.5 s even when the cooldown routine is longer.
void SpeedBosst2::Update() {
    if (_time > 0.5f) {
        canBoost = true;
        _time = 0.0f;
    } else if (!canBoost) {
        _time += Time::deltaTime();
    } else {
        _time = 0.0f;
    }
}

void SpeedBosst2::OnTriggerExit(Collider& other) {
    if (!canBoost) return;
    if (other.CompareTag("ground"))
        playerRb->AddForce(GroundspeedBoost);
    else if (other.CompareTag("Water"))
        playerRb->AddForce(WaterspeedBoost);
    else
        return;
    // An earlier routine may still be waiting after the timer reopened the booster; left running,
    // it would end the new cooldown early.
    if (rotine) StopRoutine(rotine);
    rotine = StartRoutine(SpeedCooldownRoutine());
}

Routine SpeedBosst2::SpeedCooldownRoutine() {
    canBoost = false;
    co_await WaitSeconds(GameControl::I()->speedBoostCooldown);
    canBoost = true;
}
