#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "core/GroupType.h"
#include "themes/MaterialAndColorName.h"

// Every material colour that takes the colour of one role.
class ColorGroupContainer {
public:
    GroupType colorGroupType = GroupType::S_RendererFog;
    std::vector<MaterialAndColorName> memberInfos;

    void SetMaterialsColors(const glm::vec4& newColor);

    void Fields(FieldVisitor& visit) {
        visit("colorGroupType", colorGroupType);
        visit("memberInfos", memberInfos);
    }
};
