#pragma once

#include <memory>
#include <string>

#include "platform/render/Renderer.h"

// The OpenGL renderer, on a desktop 3.3 core context or an OpenGL ES 3.0 one (a phone's): the
// shaders are kept to what both dialects accept. It needs a current context (the Window makes
// one) for its whole life and must be destroyed while that context still exists; it frees every
// device object it made.
//
// RenderFrame draws into an offscreen target of outputSize() pixels (multisampled when asked),
// so it can be read back for screenshots with or without a visible window; Present copies it
// into the window. RenderIntoWindow draws a frame that nobody reads back straight into the
// window, and the offscreen target's memory is given back until a frame needs it again.
class GlRenderer : public Renderer {
public:
    // samples: multisampling of the frame (0 or 1 for none), capped to what the device offers;
    // kAutomatic takes 4 on a graphics device and none on a software rasteriser, where each
    // sample costs as much as a pixel. Throws std::runtime_error when the context is older than
    // 3.3 or a program every race draws with does not build; one that only some levels use is
    // linked when first drawn with, and that frame throws if it does not build.
    static constexpr int kAutomatic = -1;
    explicit GlRenderer(int samples = kAutomatic);
    ~GlRenderer() override;

    std::string name() const override;
    bool drawsFrames() const override { return true; }
    // The GL_RENDERER text: which device or driver draws ("llvmpipe ..." under Mesa).
    const std::string& deviceName() const;
    // Whether the device is Mesa's (or another) rasteriser running on the CPU.
    bool softwareRasterizer() const;
    int samples() const;

    void SetOutputSize(glm::ivec2 size) override;
    void RenderFrame(Scene& scene) override;
    Bitmap ReadFrame() override;
    // Copies the last frame into the window's framebuffer (drawable pixels) at the viewport
    // (x, y from the bottom-left, width, height), black around it. The caller swaps.
    void Present(glm::ivec2 drawableSize, glm::ivec4 viewport);
    // The same picture as RenderFrame and Present, drawn into the window's framebuffer at the
    // viewport with no offscreen target in between when intoWindowPossible(), else by those
    // two. Sets the output size to the viewport's. ReadFrame then reads the window's frame,
    // until the caller swaps.
    void RenderIntoWindow(Scene& scene, glm::ivec2 drawableSize, glm::ivec4 viewport);
    // A window with a depth buffer and a frame without multisampling (the window has none).
    bool intoWindowPossible() const;
    // Layers of storage held for one-channel render textures (dig masks), in use or free.
    int maskLayersHeld() const;
    // Links every program now (throws as the constructor does): whether they all build here.
    void LinkAllPrograms();
    // Waits until the device has drawn everything asked so far (benchmarks time whole frames).
    void Finish();

    void Clear(RenderTexture& target, const glm::vec4& colour, bool clearDepth) override;
    void DrawMesh(RenderTexture& target, const Mesh& mesh, const glm::mat4& matrix, const Material& material,
                  int pass) override;
    Bitmap ReadPixels(const RenderTexture& target) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
