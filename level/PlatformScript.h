#pragma once

#include <vector>

#include "platform/core/Component.h"

// The tools (tool indices) a track section calls for; the level shows one button for each.
class PlatformScript : public Component {
public:
    std::vector<int> toolIndicesInPlatform;

    void Fields(FieldVisitor& visit) override { visit("toolIndicesInPlatform", toolIndicesInPlatform); }
};
