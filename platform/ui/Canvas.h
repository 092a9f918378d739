#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

// The root of a UI tree. Layout runs in canvas units: the reference resolution (portrait
// 1080 x 1920 by default) stretched to the screen's aspect, so that elements keep their size on
// phones of every shape. matchWidthOrHeight picks what stays fixed: 0 the width, 1 the height,
// in between a blend of the two.
class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;

    void Fields(FieldVisitor& visit) override;

    // Screen pixels per canvas unit.
    float ScaleFactor(glm::vec2 screenSize) const;
    glm::vec2 CanvasSize(glm::vec2 screenSize) const;
    // Screen pixels (y down) to canvas units (y down).
    glm::vec2 ScreenToCanvas(glm::vec2 screenPoint, glm::vec2 screenSize) const;
};
