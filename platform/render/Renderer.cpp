/*
 * Keeps one process-wide pointer to the renderer in use, and for each renderer a list of overlay
 * passes to run over its frames. ActiveRenderer objects swap the pointer and put back what they
 * found, so they must end in reverse order of their making. With none installed, a null renderer
 * made on first use answers. RunOverlayPasses hands each pass a context, whose DrawQuad comes down
 * to DrawTriangles.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/render/NullRenderer.h"

namespace {
Renderer* current = nullptr;
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Renderer& Renderer::Current() {
    if (current) return *current;
    static NullRenderer fallback;
    return fallback;
}

void Renderer::SetOutputSize(glm::ivec2 size) {
    // Each side is at least 1, so aspect() cannot divide by zero: (0, 960) is kept as (1, 960).
    outputSize_ = glm::max(size, glm::ivec2(1));
}

float Renderer::aspect() const {
    return static_cast<float>(outputSize_.x) / static_cast<float>(outputSize_.y);
}

int Renderer::AddOverlayPass(OverlayPass pass) {
    int id = nextOverlay_++;
    overlays_.push_back({id, std::move(pass)});
    return id;
}

void Renderer::RemoveOverlayPass(int id) {
    // Ids are not handed out twice, so a stale one removes nothing.
    std::erase_if(overlays_, [id](const Pass& p) { return p.id == id; });
}

void Renderer::RunOverlayPasses(OverlayContext& context, Scene& scene) {
    // A pass may remove itself (or add one) while running, so walk a copy.
    std::vector<Pass> passes = overlays_;
    // A pass removed by an earlier one still runs this time, and one added waits for the next
    // call.
    for (const Pass& pass : passes) {
        // Back to pixels and no clip, so that no pass inherits the settings of the one before.
        context.SetCanvasSize(glm::vec2(context.screenSize()));
        context.SetClipRect(std::nullopt);
        Scene::Guarded("overlay pass", [&] { pass.run(context, scene); });
    }
}

void OverlayContext::DrawQuad(const glm::vec4& rect, const glm::vec4& color, const Texture* texture,
                              const glm::vec4& uvRect) {
    // y runs down on the canvas, v up in the texture: the top edge takes v1.
    OverlayVertex topLeft{{rect.x, rect.y}, {uvRect.x, uvRect.w}, color};
    OverlayVertex topRight{{rect.x + rect.z, rect.y}, {uvRect.z, uvRect.w}, color};
    OverlayVertex bottomRight{{rect.x + rect.z, rect.y + rect.w}, {uvRect.z, uvRect.y}, color};
    OverlayVertex bottomLeft{{rect.x, rect.y + rect.w}, {uvRect.x, uvRect.y}, color};
    OverlayVertex vertices[6] = {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
    DrawTriangles(vertices, texture);
}

ActiveRenderer::ActiveRenderer(Renderer& renderer) : previous_(current) {
    current = &renderer;
}

ActiveRenderer::~ActiveRenderer() {
    current = previous_;
}
