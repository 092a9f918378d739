#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/render/Material.h"

// One colour property of a shared material that takes a role's colour.
class MaterialAndColorName {
public:
    MaterialRef currentMat;
    std::string colorPropertyString;

    void SetMaterialColor(const glm::vec4& newColor);

    void Fields(FieldVisitor& visit) {
        visit("currentMat", currentMat);
        visit("colorPropertyString", colorPropertyString);
    }
};
