#pragma once

#include "platform/render/Renderer.h"

// The renderer of headless runs: no device and no frames. Render textures live on the CPU;
// meshes drawn into them with the Unlit or MaskBrush shader are rasterised there, so the dig
// mask holds the same shapes as on a device (when the texels are next looked at).
class NullRenderer : public Renderer {
public:
    std::string name() const override { return "Null"; }
    bool drawsFrames() const override { return false; }

    void RenderFrame(Scene& scene) override;
    Bitmap ReadFrame() override { return {}; }

    void Clear(RenderTexture& target, const glm::vec4& colour, bool clearDepth) override;
    void DrawMesh(RenderTexture& target, const Mesh& mesh, const glm::mat4& matrix, const Material& material,
                  int pass) override;
    Bitmap ReadPixels(const RenderTexture& target) override;

    // Fills the triangles of a mesh, mapped to uv space by the shader's vertex rule, into a
    // bitmap with row 0 at v = 0. Texel centres inside a triangle (top-left rule) take colour.
    static void Rasterize(Bitmap& target, const std::vector<glm::vec2>& uvs,
                          const std::vector<std::uint32_t>& triangles, glm::u8vec4 colour);
    // Where a vertex lands in uv space and with which colour, for the shaders drawn on the CPU;
    // false for a shader or pass that draws nothing there.
    static bool CpuVertexStage(const Mesh& mesh, const glm::mat4& matrix, const Material& material, int pass,
                               std::vector<glm::vec2>& uvs, glm::u8vec4& colour);

private:
    // The last draw into a texture: the same mesh in the same place and colour drawn again,
    // with nothing drawn there in between (the brush's second pass), changes no texel.
    struct LastDraw {
        std::uint64_t target = 0;  // resource ids
        std::uint64_t targetVersion = 0;
        std::uint64_t mesh = 0;
        std::uint64_t meshVersion = 0;
        glm::u8vec4 colour{0};
        std::vector<glm::vec2> uvs;
    };
    LastDraw last_;
};
