/*
 * Hands the box's tool list to the tool controller once, on the player's first entry.
 */
#include "racers/ToolBox.h"

#include "platform/physics/Collider.h"
#include "racers/SwitchToolController.h"

void ToolBox::OnTriggerEnter(Collider& other) {
    if (isActivated || !other.CompareTag("Player")) return;
    isActivated = true;
    SwitchToolController::I()->SwitchTools(toolsToActivate, true);
}
