#pragma once

#include <string>

#include "platform/core/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"
#include "session/ButtonBump.h"

// One on-screen tool button: its UI element, the tool it selects now and its image. `selected`
// (optional) is the button's highlight, shown while the player holds the button's tool.
struct ButtonHolder {
    Ref<RectElement> buttonTransform;
    int toolindex = 0;
    Ref<Image> img;
    Ref<ButtonBump> bump;
    Ref<GameObject> selected = nullptr;

    void setActive(bool isActive, bool tempBump);
    void ChangeTool(const std::string& newImg, int index);
    void ChangeImage(const std::string& newImg);
    void SetSelected(bool isSelected);

    void Fields(FieldVisitor& visit) {
        visit("buttonTransform", buttonTransform);
        visit("toolindex", toolindex);
        visit("img", img);
        visit("bump", bump);
        visit("selected", selected);
    }
};
