#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"

class Material;
class Mesh;
class RenderTexture;
class Scene;
class Texture;

// One corner of a triangle of the overlay (UI) pass. Positions are in the units the pass set
// with OverlayContext::SetCanvasSize (screen pixels until then), y down from the top-left
// corner of the game view; the colour multiplies the texture's texel.
struct OverlayVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

// What an overlay pass draws with. It runs after the 3D pass of every frame, on top of it,
// alpha blended, without depth. Texture rows run bottom first (Texture.h): a picture stands
// upright with uv (0, 1) at its top-left corner. An R8 texture is read as white with that alpha
// (glyph atlases).
class OverlayContext {
public:
    virtual ~OverlayContext() = default;

    // Pixels of the game view (the letterboxed area inside the window).
    virtual glm::ivec2 screenSize() const = 0;
    // The size in which the following positions are given: the whole game view spans
    // (0, 0) to size, whatever its pixels (a Canvas's CanvasSize).
    virtual void SetCanvasSize(glm::vec2 size) = 0;
    virtual glm::vec2 canvasSize() const = 0;
    // Triangles as lists of three vertices; a null texture draws plain colour.
    virtual void DrawTriangles(std::span<const OverlayVertex> vertices, const Texture* texture) = 0;
    // Clips what follows to a rectangle (x, y, width, height) in canvas units; nullopt for none.
    virtual void SetClipRect(std::optional<glm::vec4> rect) = 0;

    // A rectangle (x, y, width, height), uvRect (u0, v0, u1, v1) from its bottom-left corner to
    // its top-right one.
    void DrawQuad(const glm::vec4& rect, const glm::vec4& color, const Texture* texture = nullptr,
                  const glm::vec4& uvRect = {0.0f, 0.0f, 1.0f, 1.0f});
};

using OverlayPass = std::function<void(OverlayContext&, Scene&)>;

// Counts of the last rendered frame.
struct RenderStats {
    int drawCalls = 0;  // every draw command: sky, meshes, particle batches, overlay batches
    int meshes = 0;     // mesh renderers drawn (after culling)
    int culled = 0;     // mesh renderers outside the camera's view
    long triangles = 0;
};

// The rendering backend. The engine's render step calls RenderFrame; scene data (meshes,
// materials, cameras, lights, render settings) never knows which backend runs. The OpenGL one
// draws; the null one (headless, no display, no GL) draws nothing on screen and keeps render
// textures on the CPU.
class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer in use: the one installed last (ActiveRenderer), else a null renderer.
    static Renderer& Current();

    // "OpenGL 3.3 (<device>)" or "Null".
    virtual std::string name() const = 0;
    // Whether frames are really drawn (screenshots possible).
    virtual bool drawsFrames() const = 0;

    // Pixels of the game view; cameras take their aspect from it.
    glm::ivec2 outputSize() const { return outputSize_; }
    virtual void SetOutputSize(glm::ivec2 size);
    float aspect() const;

    // Draws the scene through its main camera: opaque meshes, the sky, transparent meshes,
    // particles, then the overlay passes in the order they were added.
    virtual void RenderFrame(Scene& scene) = 0;
    // The last frame drawn, top row first; empty when the renderer draws no frames.
    virtual Bitmap ReadFrame() = 0;

    // Render texture work (RenderTexture's functions come here).
    virtual void Clear(RenderTexture& target, const glm::vec4& colour, bool clearDepth) = 0;
    virtual void DrawMesh(RenderTexture& target, const Mesh& mesh, const glm::mat4& matrix,
                          const Material& material, int pass) = 0;
    virtual Bitmap ReadPixels(const RenderTexture& target) = 0;

    // The UI pass (and any other 2D layer) hooks in here; returns an id for RemoveOverlayPass.
    int AddOverlayPass(OverlayPass pass);
    void RemoveOverlayPass(int id);

    const RenderStats& stats() const { return stats_; }

protected:
    void RunOverlayPasses(OverlayContext& context, Scene& scene);
    RenderStats stats_;

private:
    struct Pass {
        int id;
        OverlayPass run;
    };
    std::vector<Pass> overlays_;
    int nextOverlay_ = 1;
    glm::ivec2 outputSize_{540, 960};
};

// Makes a renderer the current one while it lives, and restores the previous one after.
class ActiveRenderer {
public:
    explicit ActiveRenderer(Renderer& renderer);
    ~ActiveRenderer();
    ActiveRenderer(const ActiveRenderer&) = delete;
    ActiveRenderer& operator=(const ActiveRenderer&) = delete;

private:
    Renderer* previous_;
};
