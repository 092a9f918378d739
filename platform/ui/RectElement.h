#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

// The rectangle of a UI element inside its parent's rectangle, placed by anchors and a pivot.
//
// Canvas units, y down: (0, 0) is the top-left corner of the canvas and (width, height) its
// bottom-right corner, the same way round as pointer positions. So anchor (0, 0) is the parent's
// top-left corner, (1, 1) its bottom-right, and a positive anchoredPosition.y moves down.
//
// The parent rectangle is the nearest ancestor's RectElement; an element with none, or whose
// ancestor chain reaches a Canvas first, is placed in the whole canvas. An element on the Canvas
// object itself always covers the whole canvas. The x and y of the
// Transform's local scale scale the element about its pivot, children included; the Transform's
// position and rotation play no part in UI layout.
class RectElement : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    // The size beyond the distance between the anchors: the whole size when the anchors meet.
    glm::vec2 sizeDelta{100.0f, 100.0f};

    void Fields(FieldVisitor& visit) override;

    // x, y (top-left corner), width and height in canvas units, after every scale above it.
    glm::vec4 ScreenRect(glm::vec2 canvasSize) const;
    bool Contains(glm::vec2 canvasPoint, glm::vec2 canvasSize) const;
    // The same on the canvas the input device measures the pointer in (Input::canvasSize()).
    glm::vec4 ScreenRect() const;
    bool Contains(glm::vec2 canvasPoint) const;

    // Size in the element's own units, before scaling (the anchors' span plus sizeDelta).
    glm::vec2 RectSize(glm::vec2 canvasSize) const;
    // Where the pivot sits on the canvas; setting it moves anchoredPosition (a marker following
    // the finger).
    glm::vec2 CanvasPosition(glm::vec2 canvasSize) const;
    void SetCanvasPosition(glm::vec2 canvasPoint, glm::vec2 canvasSize);

    // The element's own coordinates mapped to the canvas: canvas = origin + scale * local, where
    // local (0, 0) is the element's top-left corner.
    struct Frame {
        glm::vec2 origin{0.0f};
        glm::vec2 scale{1.0f};
        glm::vec2 size{0.0f};  // unscaled size of the rectangle
    };
    Frame CanvasFrame(glm::vec2 canvasSize) const;

    // The rectangle this element is laid out in: the parent element, or null for the canvas.
    const RectElement* parentElement() const;

private:
    Frame ParentFrame(glm::vec2 canvasSize) const;
};
