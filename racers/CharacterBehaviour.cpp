#include "racers/CharacterBehaviour.h"

#include "session/GameControl.h"

void CharacterBehaviour::ChangeCanPlay(bool newCanPlay) { canPlay_ = newCanPlay; }

void CharacterBehaviour::FinishRace(int finPlace) {
    currentPlace = finPlace;
    ChangeCanPlay(false);
    FinishAnim->Play(GameControl::I()->finishLevelAnim);
}

void CharacterBehaviour::ActivateDeactivateTools(bool bo) { toolsVisible_ = bo; }
