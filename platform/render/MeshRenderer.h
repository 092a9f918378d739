#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

// Draws a mesh at its object's transform with a material. The component's enabled flag and
// the object's active state decide whether it is drawn.
//
// Fields: "mesh" (a primitive name such as "box", or a mesh asset path), "material" (a shared
// material's path), "overrideColor" with "color" (this renderer alone is drawn in that colour
// instead of the material's "_Color").
class MeshRenderer : public Component {
public:
    MeshRef mesh;
    MaterialRef sharedMaterial;
    bool overrideColor = false;
    glm::vec4 color{1.0f};

    void Fields(FieldVisitor& visit) override;

    void SetMesh(MeshRef value) { mesh = std::move(value); }
    void SetSharedMaterial(MaterialRef value) {
        sharedMaterial = std::move(value);
        ownsMaterial_ = false;
    }
    // This renderer's own copy of its material, made on first use and drawn from then on in
    // place of the shared one: changes to it touch no other renderer (a per-object texture such
    // as a dig mask).
    MaterialRef material();
    void SetColor(glm::vec4 value) {
        overrideColor = true;
        color = value;
    }

private:
    bool ownsMaterial_ = false;
};
