#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"

void Canvas::Fields(FieldVisitor& visit) {
    visit("referenceResolution", referenceResolution);
    visit("matchWidthOrHeight", matchWidthOrHeight);
}

float Canvas::ScaleFactor(glm::vec2 screenSize) const {
    // A broken reference or an empty window would divide by zero; show the canvas unscaled.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f ||
        screenSize.y <= 0.0f)
        return 1.0f;
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending in log space keeps a 2x wider screen and a 2x taller one symmetric.
    float logWidth = std::log2(screenSize.x / referenceResolution.x);
    float logHeight = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::CanvasSize(glm::vec2 screenSize) const {
    float scale = ScaleFactor(screenSize);
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return referenceResolution;
    return screenSize / scale;
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screenPoint, glm::vec2 screenSize) const {
    return screenPoint / ScaleFactor(screenSize);
}
