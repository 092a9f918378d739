#pragma once

#include <vector>

#include "platform/core/Component.h"

class Collider;

// A volume that, the first time the player enters it, shows exactly its tools on the buttons, in
// its own order.
class ToolBox : public Component {
public:
    std::vector<int> toolsToActivate;
    bool isActivated = false;

    void OnTriggerEnter(Collider& other) override;

    void Fields(FieldVisitor& visit) override {
        visit("toolsToActivate", toolsToActivate);
        visit("isActivated", isActivated);
    }
};
