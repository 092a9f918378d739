/*
 * Gives one colour to each material property listed in the group.
 */
#include "themes/ColorGroupContainer.h"

void ColorGroupContainer::SetMaterialsColors(const glm::vec4& newColor) {
    for (MaterialAndColorName& member : memberInfos) member.SetMaterialColor(newColor);
}
