#pragma once

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

// One tool's entry in the tool menu, by tool index.
struct UpgradeButtons {
    Ref<GameObject> upgradeButton;
    bool isBought = false;
    bool isToolActive = false;   // a level has made the tool available, so its upgrade may be offered
    Ref<GameObject> boughtMark;  // optional: shown in the button's place once bought

    void Fields(FieldVisitor& visit) {
        visit("upgradeButton", upgradeButton);
        visit("isBought", isBought);
        visit("isToolActive", isToolActive);
        visit("boughtMark", boughtMark);
    }
};
