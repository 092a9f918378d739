#pragma once

#include <string>

#include "platform/core/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"
#include "session/ButtonBump.h"

// One on-screen tool button: its UI element, the tool it selects now and its image. `selected`
// (optional) is the button's highlight, shown while the player holds the button's tool, and
// `dimmed` (optional) the shade over it while another tool is held.
struct ButtonHolder {
    Ref<RectElement> buttonTransform;
    int toolindex = 0;
    Ref<Image> img;
    Ref<ButtonBump> bump;
    Ref<GameObject> selected = nullptr;
    Ref<GameObject> dimmed = nullptr;

    void setActive(bool isActive, bool tempBump);
    void ChangeTool(const std::string& newImg, int index);
    void ChangeImage(const std::string& newImg);
    // `isShown` false: the button is not in the row, and both looks are off.
    void SetSelected(bool isSelected, bool isShown = true);

    void Fields(FieldVisitor& visit) {
        visit("buttonTransform", buttonTransform);
        visit("toolindex", toolindex);
        visit("img", img);
        visit("bump", bump);
        visit("selected", selected);
        visit("dimmed", dimmed);
    }
};
