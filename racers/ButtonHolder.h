#pragma once

#include <string>

#include "platform/core/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"

// One on-screen tool button: its UI element, the tool it selects now and its image.
struct ButtonHolder {
    Ref<RectElement> buttonTransform;
    int toolindex = 0;
    Ref<Image> img;
    // bump: the button's pulse (ButtonBump) is left out until the screen helpers provide it.

    void setActive(bool isActive, bool tempBump);
    void ChangeTool(const std::string& newImg, int index);
    void ChangeImage(const std::string& newImg);

    void Fields(FieldVisitor& visit) {
        visit("buttonTransform", buttonTransform);
        visit("toolindex", toolindex);
        visit("img", img);
    }
};
