#include "platform/animation/Animator.h"

void Animator::Awake() {
    if (!defaultState.empty()) currentState_ = defaultState;
}

void Animator::Play(const std::string& stateName) {
    currentState_ = stateName;
    ++playCount_;
}
