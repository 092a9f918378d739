#pragma once

#include <string>

#include "platform/core/Component.h"

// Plays named animation states. This is the state machine only: the keyframed clips that move
// the child objects plug in behind Play.
class Animator : public Component {
public:
    void Play(const std::string& stateName);
    const std::string& currentState() const { return currentState_; }
    int playCount() const { return playCount_; }

    void Fields(FieldVisitor& visit) override { visit("defaultState", defaultState); }
    void Awake() override;

    std::string defaultState;

private:
    std::string currentState_;
    int playCount_ = 0;
};
