#pragma once

#include <glm/glm.hpp>

#include "platform/resources/ObjectTemplate.h"

// The colour of a matrix cell or list slot that nothing has coloured.
inline constexpr glm::vec4 kMatrixGrey{0.5f, 0.5f, 0.5f, 1.0f};

// What one matrix cell yields for one level index: a section template and its matrix colour.
struct LevelPrefabContainer {
    TemplateRef prefabObj;
    int unitListIndex = 0;  // nothing sets or reads it
    glm::vec4 moduleColor = kMatrixGrey;
};
