/*
 * Answers the player's entry by changing the tool buttons, starting the tutorial and switching
 * this volume off.
 */
#include "session/Tutorial.h"

#include "platform/physics/Collider.h"
#include "racers/SwitchToolController.h"
#include "session/TutorialManager.h"

void Tutorial::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    // Before ShowTutorial, which looks for the taught tool among the buttons shown at that moment.
    SwitchToolController::I()->SwitchTools(toolsList, false);
    TutorialManager::Instance()->ShowTutorial(tutorial);
    gameObject()->SetActive(false);
}
