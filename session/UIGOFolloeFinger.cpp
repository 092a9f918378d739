/*
 * Keeps an object at the pointer while the button or finger is down and hides it otherwise.
 */
#include "session/UIGOFolloeFinger.h"

#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"

void UIGOFolloeFinger::Start() {
    _object->SetActive(false);
}

void UIGOFolloeFinger::Update() {
    if (Input::GetMouseButtonDown(0)) {
        falan = true;
        _object->SetActive(true);
    }
    // Checked after the press, so a press and release within one frame ends with the object
    // hidden.
    if (Input::GetMouseButtonUp(0)) {
        falan = false;
        _object->SetActive(false);
    }
    if (!falan) return;
    if (auto* element = _object->GetComponent<RectElement>())
        element->SetCanvasPosition(Input::pointerPosition(), Input::canvasSize());
}
