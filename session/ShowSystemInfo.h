#pragma once

#include "platform/core/Component.h"

// A debug label naming the graphics interface and the operating system.
class ShowSystemInfo : public Component {
public:
    void Start() override;
};
