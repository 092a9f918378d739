#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

void Image::Fields(FieldVisitor& visit) {
    visit("sprite", sprite);
    visit("color", color);
    visit("fillAmount", fillAmount);
    visit("fillMethod", fillMethod);
    visit("raycastTarget", raycastTarget);
}

// Authored amounts outside 0..1 are brought into range once, as they are loaded.
void Image::Awake() {
    SetFillAmount(fillAmount);
}

void Image::SetFillAmount(float amount) {
    fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}
