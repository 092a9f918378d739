/*
 * Ends the level once, as won or failed, when a collider on a masked layer enters.
 */
#include "obstacles/TriggerWinOrLose.h"

#include "session/GameManager.h"

void TriggerWinOrLose::OnTriggerEnter(Collider& other) {
    int layer = other.gameObject()->layer();
    // The range check keeps the shift below 32, the width of the mask.
    bool masked = layer >= 0 && layer < 32 && (characterLayerMask & (1u << layer)) != 0;
    if (!masked) return;
    if (isActivated) return;
    isActivated = true;
    if (isTriggerWin)
        GameManager::I()->WinGame();
    else
        GameManager::I()->Fail();
}
