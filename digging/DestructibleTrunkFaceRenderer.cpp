/*
 * Keeps one trunk's dig mask and draws clip shapes into it with the brush material. The mask is
 * made on first demand, through GetRenderTexture, so drawing needs no setup call. Update can only
 * copy out a mask that already exists; it does not make one.
 */
#include "digging/DestructibleTrunkFaceRenderer.h"

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Input.h"

std::shared_ptr<RenderTexture> DestructibleTrunkFaceRenderer::GetRenderTexture() {
    if (renderTexture) return renderTexture;
    renderTexture = std::make_shared<RenderTexture>(kMaskSize, kMaskSize, false, TextureFormat::R8);
    renderTexture->Clear({1.0f, 1.0f, 1.0f, 1.0f}, false);
    return renderTexture;
}

void DestructibleTrunkFaceRenderer::DrawBrushInTrunkSpace(const Mesh& mesh, glm::vec2 offset,
                                                          glm::vec2 trunkSize, ClipType clipType) {
    // The message is given once per component, since a brush may draw on every frame. Returning
    // here also leaves the mask unmade.
    if (!brushMaterial) {
        if (!warnedBrush_)
            Log::Error("DestructibleTrunkFaceRenderer on \"" + name() +
                       "\": brushMaterial is not set; the dug ground still shows its face");
        warnedBrush_ = true;
        return;
    }
    RenderTexture& mask = *GetRenderTexture();
    brushMaterial->SetVector("_ScaleOffset", {offset.x, offset.y, trunkSize.x, trunkSize.y});
    const glm::mat4 identity(1.0f);
    // Each shape takes two passes in order: 0 then 1 for Sub, 2 then 3 for any other clip type.
    mask.DrawMesh(mesh, identity, *brushMaterial, clipType == ClipType::Sub ? 0 : 2);
    mask.DrawMesh(mesh, identity, *brushMaterial, clipType == ClipType::Sub ? 1 : 3);
}

void DestructibleTrunkFaceRenderer::Update() {
    if (!renderTexture || !Input::GetKey("space")) return;
    if (!DataFolder::HasCurrent()) return;
    const std::filesystem::path folder = DataFolder::Current();
    // One channel of the mask, as grey, top row first like every picture file.
    Bitmap texels = renderTexture->ReadPixels();
    Bitmap picture(texels.width, texels.height);
    for (int y = 0; y < texels.height; ++y)
        for (int x = 0; x < texels.width; ++x) {
            std::uint8_t v = texels.At(x, y).x;
            // The rows are flipped: in a mask 1024 high, row 0 lands in picture row 1023.
            picture.Set(x, texels.height - 1 - y, {v, v, v, 255});
        }
    // A failed write becomes a warning, so it does not stop the frame.
    try {
        ImageFile::WritePng(folder / "DigMask.png", picture);
    } catch (const std::exception& e) {
        Log::Warning(e.what());
    }
}

void DestructibleTrunkFaceRenderer::OnDestroy() {
    // Drops only this component's share; another holder of the pointer keeps the texture alive.
    renderTexture.reset();
}
