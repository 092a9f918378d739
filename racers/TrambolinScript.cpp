/*
 * Forwards a racer's contact with a trampoline trigger to its SpeedBoost.
 */
#include "racers/TrambolinScript.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

void TrambolinScript::Awake() {
    // _playerRigidbody must be set before Awake runs.
    speedBoost = _playerRigidbody->GetComponent<SpeedBoost>();
}

void TrambolinScript::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Tranbolin")) return;
    speedBoost->TrambolineJump();
    Log::Info("hey");
}
