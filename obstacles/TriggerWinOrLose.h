#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

// A volume that wins or loses the level once, for the first racer on one of its layers.
class TriggerWinOrLose : public Component {
public:
    std::uint32_t characterLayerMask = 0;
    bool isTriggerWin = true;
    bool isActivated = false;

    void OnTriggerEnter(Collider& other) override;

    void Fields(FieldVisitor& visit) override {
        visit("characterLayerMask", characterLayerMask);
        visit("isTriggerWin", isTriggerWin);
        visit("isActivated", isActivated);
    }
};
