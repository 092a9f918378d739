/*
 * Fails the game when a Player collider enters, with isActive as a latch against repeats.
 */
#include "obstacles/Fail.h"

#include "session/GameManager.h"

void Fail::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || isActive) return;
    GameManager::I()->Fail();
    isActive = true;
}
