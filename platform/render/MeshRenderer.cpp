/*
 * Lists the authored fields and gives a renderer its private material by replacing the shared
 * pointer with a copy on first request.
 */
#include "platform/render/MeshRenderer.h"

void MeshRenderer::Fields(FieldVisitor& visit) {
    visit("mesh", mesh);
    visit("material", sharedMaterial);
    visit("overrideColor", overrideColor);
    visit("color", color);
}

MaterialRef MeshRenderer::material() {
    if (!ownsMaterial_) {
        sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material());
        ownsMaterial_ = true;
    }
    return sharedMaterial;
}
