/*
 * Calls WinGame whenever a collider tagged "Player" enters the volume.
 */
#include "obstacles/WinLevel.h"

#include "platform/core/Log.h"
#include "session/GameManager.h"

void WinLevel::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    Log::Info("hop");
    GameManager::I()->WinGame();
}
