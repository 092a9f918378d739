#pragma once

#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/Texture.h"

class Material;
class Mesh;

// A colour texture the renderer draws into (the dig mask), then samples like any texture.
// An R8 one keeps only the red channel on the device (a mask needs no more, at a quarter of
// the memory) and reads back as grey: red copied into green and blue, alpha opaque.
//
// DrawMesh places a mesh by a matrix that maps its vertices into the texture's uv square:
// (0, 0) is the first texel row's left end, (1, 1) the far corner; z is ignored. Some shaders
// map further themselves (MaskBrush). Drawing is immediate, through the renderer in use; with
// the null renderer the texels are drawn on the CPU for the shaders that can be (Unlit and
// MaskBrush), so headless runs and tests read back the same mask.
class RenderTexture : public Texture {
public:
    // Starts cleared to transparent black.
    RenderTexture(int width, int height, bool depthBuffer = false,
                  TextureFormat format = TextureFormat::RGBA8);
    ~RenderTexture() override = default;

    bool hasDepthBuffer() const { return depth_; }
    TextureFormat format() const { return format_; }

    void Clear(const glm::vec4& colour, bool clearDepth = true);
    // pass picks one of the shader's passes (see Shaders.h); a pass the shader lacks draws nothing.
    void DrawMesh(const Mesh& mesh, const glm::mat4& matrix, const Material& material, int pass = 0);
    // The texels, bottom row first (row 0 is v = 0).
    Bitmap ReadPixels() const;
    // Texels read back as this format keeps them (grey for R8), for the renderers' read backs.
    void KeepStoredChannels(Bitmap& texels) const;

    // The renderer's side: texels as the null renderer keeps them, and the starting content of
    // a device copy made later. The copy in memory is made on first use (a dig mask is 4 MB, and
    // a slab has several), and a clear of a fresh one writes it once.
    Bitmap& cpuTexels();
    const Bitmap& cpuTexels() const;
    void FillTexels(glm::u8vec4 colour);
    void MarkDrawn() { Changed(); }
    // Whether texels in memory were made or wait to be (else it is still transparent black).
    bool hasCpuTexels() const { return !texels_.empty() || fill_ || !deferred_.empty(); }
    // The colour of a clear that is all the texture holds so far, when it is one.
    std::optional<glm::u8vec4> pendingFill() const {
        return texels_.empty() && deferred_.empty() ? fill_ : std::nullopt;
    }
    // A device copy holds the texels from now on: the copy in memory is given back.
    void ReleaseCpuTexels() const;
    // The null renderer's side: a draw into the texels in memory, done when they are next looked
    // at (a headless run reads most masks never), in the order given; a clear drops the ones
    // still waiting. bytes is what the draw holds, and past a few megabytes they are done at once.
    void DeferCpuDraw(std::function<void(Bitmap&)> draw, size_t bytes);

private:
    void DrawDeferred() const;
    void DropDeferred() const;

    bool depth_;
    TextureFormat format_;
    mutable Bitmap texels_;
    // A clear still to be written into texels_, which are made on the first look.
    mutable std::optional<glm::u8vec4> fill_;
    mutable std::vector<std::function<void(Bitmap&)>> deferred_;
    mutable size_t deferredBytes_ = 0;
};
