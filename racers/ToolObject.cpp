/*
 * Toggles a tool either through its renderers alone or as a whole object.
 */
#include "racers/ToolObject.h"

void ToolObject::SwitchToolVisibility(bool isVis) {
    for (const Ref<MeshRenderer>& render : renders) render->SetEnabled(isVis);
}

void ToolObject::SetActive(bool shouldSetActive) {
    toolObj->SetActive(shouldSetActive);
}
