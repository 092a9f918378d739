#include "themes/MaterialAndColorName.h"

void MaterialAndColorName::SetMaterialColor(const glm::vec4& newColor) {
    // A member without a material was reported when the theme changer woke; it colours nothing.
    if (currentMat) currentMat->SetColor(colorPropertyString, newColor);
}
