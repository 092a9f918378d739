#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

// A volume ahead of a log stack: the player crossing it frees the logs and rolls them back
// down the track at it, every time it enters.
class LogTrigger : public Component {
public:
    std::vector<Ref<Rigidbody>> logBodys;
    float logspeed = 0.0f;

    void OnTriggerEnter(Collider& other) override;

    void Fields(FieldVisitor& visit) override {
        visit("logBodys", logBodys);
        visit("logspeed", logspeed);
    }
};
