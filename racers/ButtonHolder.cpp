/*
 * Applies a tool button's state to its UI objects.
 */
#include "racers/ButtonHolder.h"

void ButtonHolder::setActive(bool isActive, bool /*tempBump: not used*/) {
    buttonTransform->gameObject()->SetActive(isActive);
}

void ButtonHolder::ChangeTool(const std::string& newImg, int index) {
    img->SetSprite(newImg);
    toolindex = index;
}

void ButtonHolder::ChangeImage(const std::string& newImg) {
    img->SetSprite(newImg);
}

void ButtonHolder::SetSelected(bool isSelected, bool isShown) {
    // Switched only on a change, so repeating a call with the same state touches nothing.
    if (selected && selected->activeSelf() != isSelected) selected->SetActive(isSelected);
    // Needs an unselected button, so shade and highlight are never asked for together.
    bool shade = isShown && !isSelected;
    if (dimmed && dimmed->activeSelf() != shade) dimmed->SetActive(shade);
}
