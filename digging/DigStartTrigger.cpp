/*
 * Plays the digger's state once, on the first entry by a collider tagged "Player" or "enemy".
 */
#include "digging/DigStartTrigger.h"

#include "platform/physics/Collider.h"

void DigStartTrigger::OnTriggerEnter(Collider& other) {
    if (started_ || !(other.CompareTag("Player") || other.CompareTag("enemy"))) return;
    started_ = true;
    digger.Require().Play(state);
}
