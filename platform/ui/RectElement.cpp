/*
 * Turns anchors, pivot, size and scale into a rectangle on the canvas. CanvasFrame does the main
 * work: it asks for the parent's frame, which asks for its own parent's, until the canvas itself
 * is reached. Nothing is cached, so a change to an ancestor shows in the next query. The screen
 * rectangle, hit test and pivot position are all read from that frame, and SetCanvasPosition
 * solves the same equations backwards.
 */
#include "platform/ui/RectElement.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"

void RectElement::Fields(FieldVisitor& visit) {
    visit("anchorMin", anchorMin);
    visit("anchorMax", anchorMax);
    visit("pivot", pivot);
    visit("anchoredPosition", anchoredPosition);
    visit("sizeDelta", sizeDelta);
}

const RectElement* RectElement::parentElement() const {
    for (const GameObject* o = gameObject()->parent(); o; o = o->parent()) {
        // Tested before the Canvas, so a Canvas object that also has a RectElement is returned as
        // the parent; its frame is the whole canvas anyway.
        if (const RectElement* element = o->GetComponent<RectElement>()) return element;
        if (o->GetComponent<Canvas>()) return nullptr;
    }
    return nullptr;
}

RectElement::Frame RectElement::ParentFrame(glm::vec2 canvasSize) const {
    if (const RectElement* parent = parentElement()) return parent->CanvasFrame(canvasSize);
    Frame canvas;
    canvas.size = canvasSize;
    return canvas;
}

// Leaves out the element's own scale and those above it. With anchors 0 and 1 and a sizeDelta of
// -20, a parent 200 wide gives 180.
glm::vec2 RectElement::RectSize(glm::vec2 canvasSize) const {
    glm::vec2 parentSize = ParentFrame(canvasSize).size;
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

RectElement::Frame RectElement::CanvasFrame(glm::vec2 canvasSize) const {
    // The root of a UI tree always spans the whole canvas.
    if (GetComponent<Canvas>()) {
        Frame canvas;
        canvas.size = canvasSize;
        return canvas;
    }
    Frame parent = ParentFrame(canvasSize);
    glm::vec2 anchorLow = anchorMin * parent.size;
    glm::vec2 anchorHigh = anchorMax * parent.size;
    glm::vec2 size = anchorHigh - anchorLow + sizeDelta;
    // Unity-style: anchoredPosition is the pivot's offset from the anchors' point at the pivot.
    glm::vec2 pivotInParent = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    glm::vec2 scale(transform().localScale().x, transform().localScale().y);

    Frame frame;
    frame.size = size;
    frame.scale = parent.scale * scale;
    // Stepping back from the pivot by the scaled distance keeps the pivot in place at any scale.
    // On a canvas 1080 wide, a default element with scale 2 has its pivot at 540 and its origin at
    // 540 - 2 * 0.5 * 100 = 440, so it spans 440 to 640.
    frame.origin = parent.origin + parent.scale * (pivotInParent - scale * pivot * size);
    return frame;
}

glm::vec4 RectElement::ScreenRect(glm::vec2 canvasSize) const {
    Frame frame = CanvasFrame(canvasSize);
    glm::vec2 a = frame.origin;
    glm::vec2 b = frame.origin + frame.scale * frame.size;
    // A negative scale mirrors the element; the rectangle it covers is the same.
    glm::vec2 low = glm::min(a, b);
    glm::vec2 high = glm::max(a, b);
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

bool RectElement::Contains(glm::vec2 canvasPoint, glm::vec2 canvasSize) const {
    glm::vec4 r = ScreenRect(canvasSize);
    // All four edges count as inside, so a point on the shared edge of two touching elements is in
    // both.
    return canvasPoint.x >= r.x && canvasPoint.x <= r.x + r.z && canvasPoint.y >= r.y &&
           canvasPoint.y <= r.y + r.w;
}

glm::vec2 RectElement::CanvasPosition(glm::vec2 canvasSize) const {
    Frame frame = CanvasFrame(canvasSize);
    return frame.origin + frame.scale * pivot * frame.size;
}

// The element's own scale is not needed, as it never moves the pivot. With a parent at origin 0,
// scale 0.5 and width 1080, and centred anchors, a point at x 300 gives 300 / 0.5 - 540 = 60.
void RectElement::SetCanvasPosition(glm::vec2 canvasPoint, glm::vec2 canvasSize) {
    Frame parent = ParentFrame(canvasSize);
    glm::vec2 anchorLow = anchorMin * parent.size;
    glm::vec2 anchorHigh = anchorMax * parent.size;
    glm::vec2 reference = anchorLow + (anchorHigh - anchorLow) * pivot;
    glm::vec2 inParent = canvasPoint - parent.origin;
    // A parent scaled to nothing on an axis gives no position to solve for; keep that axis.
    for (int axis = 0; axis < 2; ++axis)
        if (parent.scale[axis] != 0.0f)
            anchoredPosition[axis] = inParent[axis] / parent.scale[axis] - reference[axis];
}

glm::vec4 RectElement::ScreenRect() const {
    return ScreenRect(Input::canvasSize());
}

bool RectElement::Contains(glm::vec2 canvasPoint) const {
    return Contains(canvasPoint, Input::canvasSize());
}
