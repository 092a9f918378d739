#pragma once

#include <glm/glm.hpp>

#include "core/GroupType.h"

// A palette entry staged by the designer before it is added to the palette.
class ColorWithPalette {
public:
    GroupType groupType = GroupType::Ground;
    glm::vec4 color{0.0f};

    void Fields(FieldVisitor& visit) {
        visit("groupType", groupType);
        visit("color", color);
    }
};
