#pragma once

#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"

// A volume ahead of a dig slab: the first racer to cross it sets the digger going (plays
// `state` on the digger's animator), so the racer catches up with it at the uncut ground and is
// held up behind it. Later racers of the same lane change nothing.
class DigStartTrigger : public Component {
public:
    Ref<Animator> digger;
    std::string state = "Dig";

    void Fields(FieldVisitor& visit) override {
        visit("digger", digger);
        visit("state", state);
    }
    void OnTriggerEnter(Collider& other) override;

    bool started() const { return started_; }

private:
    bool started_ = false;
};
