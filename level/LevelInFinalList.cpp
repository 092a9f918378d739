/*
 * Keeps one level as seven pairs of template and colour in separately named members, and turns
 * those members into an ordered array or a compact list on request.
 */
#include "level/LevelInFinalList.h"

#include "level/LevelMatrixHolder.h"

// Writes over whatever the slot held, so an empty tempObj empties it again.
void LevelInFinalList::Set(int tempIndex, const TemplateRef& tempObj, const glm::vec4& tempColor) {
    switch (tempIndex) {
        case 0:
            prefabObj0 = tempObj;
            color0 = tempColor;
            break;
        case 1:
            prefabObj1 = tempObj;
            color1 = tempColor;
            break;
        case 2:
            prefabObj2 = tempObj;
            color2 = tempColor;
            break;
        case 3:
            prefabObj3 = tempObj;
            color3 = tempColor;
            break;
        case 4:
            prefabObj4 = tempObj;
            color4 = tempColor;
            break;
        case 5:
            prefabObj5 = tempObj;
            color5 = tempColor;
            break;
        case 6:
            prefabObj6 = tempObj;
            color6 = tempColor;
            break;
        default:
            break;
    }
}

// The pointers lead into this object, so they must not be kept after it is moved, copied over or
// destroyed.
std::array<const TemplateRef*, 7> LevelInFinalList::Slots() const {
    return {&prefabObj0, &prefabObj1, &prefabObj2, &prefabObj3, &prefabObj4, &prefabObj5, &prefabObj6};
}

std::vector<TemplateRef> LevelInFinalList::GetLevel() const {
    std::vector<TemplateRef> list;
    // With only slots 0 and 2 filled, entry 1 of the result is slot 2: list positions are not slot
    // numbers.
    for (const TemplateRef* slot : Slots())
        if (*slot) list.push_back(*slot);
    return list;
}

bool LevelInFinalList::GetIsColorActive() const {
    return LevelMatrixHolder::Instance()->canChangeColor;
}
