#pragma once

#include "platform/core/Component.h"

// The pulse of a tool button: it grows a little, then settles at the tool buttons' pressed scale.
class ButtonBump : public Component {
public:
    void buttonBump();
};
