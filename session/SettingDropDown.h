#pragma once

#include "platform/core/Component.h"
#include "platform/ui/CanvasGroup.h"

// The settings drop-down: two buttons that slide out below the settings button and fade in.
class SettingDropDown : public Component {
public:
    Ref<CanvasGroup> _up, _down;
    bool open = false;

    void Change();

    void Fields(FieldVisitor& visit) override {
        visit("_up", _up);
        visit("_down", _down);
    }
};
