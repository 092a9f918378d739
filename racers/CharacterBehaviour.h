#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"
#include "racers/ToolSwitch.h"

// Base of every racer. A racer has no movement code: its body moves under gravity, contacts and
// what its tools and the track do to it. It decides only which tool it holds, and it is frozen
// until the race starts and again once it has finished.
class CharacterBehaviour : public Component {
public:
    Ref<Animator> FinishAnim;
    Ref<Animator> StartAnim;
    Ref<ToolSwitch> currentToolSwitch;
    Ref<Rigidbody> mainRb;
    int currentPlace = -1;
    bool isBot = false;  // set in the template; nothing reads it

    virtual void ChangeCanPlay(bool newCanPlay);
    virtual void FinishRace(int finPlace);
    void ActivateDeactivateTools(bool bo);

    bool canPlay() const { return canPlay_; }
    bool toolsVisible() const { return toolsVisible_; }

    void Fields(FieldVisitor& visit) override {
        visit("FinishAnim", FinishAnim);
        visit("StartAnim", StartAnim);
        visit("currentToolSwitch", currentToolSwitch);
        visit("mainRb", mainRb);
        visit("currentPlace", currentPlace);
        visit("isBot", isBot);
    }

protected:
    bool canPlay_ = true;

private:
    bool toolsVisible_ = true;
};
