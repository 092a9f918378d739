#pragma once

#include <vector>

#include "core/ToolType.h"
#include "platform/core/Fields.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

// One tool of a racer: what it is, its model, the body its colliders move with and the renderers
// that draw it.
struct ToolObject {
    ToolType toolType = ToolType::Shoes;
    Ref<GameObject> toolObj;
    Ref<Rigidbody> toolRb;
    std::vector<Ref<MeshRenderer>> renders;

    // Hides or shows the model only: its colliders keep touching the track.
    void SwitchToolVisibility(bool isVis);
    void SetActive(bool shouldSetActive);

    void Fields(FieldVisitor& visit) {
        visit("toolType", toolType);
        visit("toolObj", toolObj);
        visit("toolRb", toolRb);
        visit("renders", renders);
    }
};
