#include "racers/CharacterBehaviour.h"

#include "platform/animation/Animator.h"
#include "session/GameControl.h"

// A racer without a tool holder or a body (a stand-in figure of a ready-made level) is frozen and
// freed by its flag alone; a tool built without a body of its own moves with the racer's.
void CharacterBehaviour::ChangeCanPlay(bool newCanPlay) {
    canPlay_ = newCanPlay;
    if (currentToolSwitch)
        for (ToolObject& tool : currentToolSwitch->tools) {
            if (tool.toolRb) tool.toolRb->SetKinematic(!canPlay_);
            // A frozen racer's tools stop swinging too: a shoe tapping the ground at the start
            // line would play footsteps and raise dust before the race.
            if (tool.toolObj)
                if (Animator* swing = tool.toolObj->GetComponent<Animator>()) swing->SetEnabled(canPlay_);
        }
    if (mainRb) mainRb->SetKinematic(!canPlay_);
}

void CharacterBehaviour::FinishRace(int finPlace) {
    currentPlace = finPlace;
    if (currentToolSwitch)
        for (ToolObject& tool : currentToolSwitch->tools) tool.SetActive(false);
    ChangeCanPlay(false);
    FinishAnim->Play(GameControl::I()->finishLevelAnim);
}

void CharacterBehaviour::ActivateDeactivateTools(bool bo) {
    toolsVisible_ = bo;
    if (currentToolSwitch)
        for (ToolObject& tool : currentToolSwitch->tools) tool.SwitchToolVisibility(bo);
}
