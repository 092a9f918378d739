#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "core/ClipType.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

class Mesh;

// Owner of a trunk's mask: white where there is ground, black where it was dug. Every clip
// draws its shape into it; the trunk's face material hides what is black.
class DestructibleTrunkFaceRenderer : public Component {
public:
    static constexpr int kMaskSize = 1024;

    std::shared_ptr<RenderTexture> renderTexture;
    MaterialRef brushMaterial;  // passes 0, 1 dig; 2, 3 fill

    void Fields(FieldVisitor& visit) override { visit("brushMaterial", brushMaterial); }

    // The mask, made and cleared to white on the first call.
    std::shared_ptr<RenderTexture> GetRenderTexture();
    // Draws one clip shape, given in world units of the unrotated trunk plane, into the mask:
    // offset is the trunk's origin in that plane, trunkSize its width and height.
    void DrawBrushInTrunkSpace(const Mesh& mesh, glm::vec2 offset, glm::vec2 trunkSize, ClipType clipType);

    // A developer aid: while the space key is held, the mask goes to "DigMask.png" in the data
    // folder (set by the game at start; none in tests).
    void Update() override;
    void OnDestroy() override;

private:
    bool warnedBrush_ = false;
};
