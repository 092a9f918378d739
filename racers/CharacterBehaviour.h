#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"

// Base of every racer: its run flag, its place and its two animators. The tool holder and the
// physics body join it with the racers work.
class CharacterBehaviour : public Component {
public:
    Ref<Animator> FinishAnim;
    Ref<Animator> StartAnim;
    int currentPlace = -1;
    bool isBot = false;

    virtual void ChangeCanPlay(bool newCanPlay);
    virtual void FinishRace(int finPlace);
    void ActivateDeactivateTools(bool bo);

    bool canPlay() const { return canPlay_; }
    bool toolsVisible() const { return toolsVisible_; }

    void Fields(FieldVisitor& visit) override {
        visit("FinishAnim", FinishAnim);
        visit("StartAnim", StartAnim);
        visit("currentPlace", currentPlace);
        visit("isBot", isBot);
    }

protected:
    bool canPlay_ = true;

private:
    bool toolsVisible_ = true;
};
