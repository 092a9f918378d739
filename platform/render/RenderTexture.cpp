/*
 * Keeps the CPU copy of a render target lazily, as a bitmap, a pending fill colour and a queue of
 * draws. Reading through cpuTexels() settles them in a fixed order: the fill creates the bitmap,
 * then the queued draws run on it in the order they came. Clear, DrawMesh and ReadPixels go to the
 * current Renderer instead.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>

#include "platform/render/Renderer.h"

RenderTexture::RenderTexture(int width, int height, bool depthBuffer, TextureFormat format)
    : Texture(std::max(width, 1), std::max(height, 1)), depth_(depthBuffer), format_(format) {}

void RenderTexture::KeepStoredChannels(Bitmap& texels) const {
    if (format_ != TextureFormat::R8) return;
    // Spreads red over the other channels: (90, 10, 20, 0) becomes (90, 90, 90, 255).
    for (size_t i = 0; i + 3 < texels.pixels.size(); i += 4) {
        texels.pixels[i + 1] = texels.pixels[i + 2] = texels.pixels[i];
        texels.pixels[i + 3] = 255;
    }
}

// Drops the pending fill and draws as well, so none of them lands on the bitmap that the next
// cpuTexels() creates.
void RenderTexture::ReleaseCpuTexels() const {
    texels_ = Bitmap();
    fill_.reset();
    DropDeferred();
}

Bitmap& RenderTexture::cpuTexels() {
    if (texels_.empty()) {
        texels_ = fill_ ? Bitmap(width_, height_, *fill_) : Bitmap(width_, height_);
        fill_.reset();
    }
    DrawDeferred();
    return texels_;
}

const Bitmap& RenderTexture::cpuTexels() const {
    if (texels_.empty()) {
        texels_ = fill_ ? Bitmap(width_, height_, *fill_) : Bitmap(width_, height_);
        fill_.reset();
    }
    DrawDeferred();
    return texels_;
}

void RenderTexture::DeferCpuDraw(std::function<void(Bitmap&)> draw, size_t bytes) {
    constexpr size_t kMostDeferredBytes = 4u << 20;
    deferred_.push_back(std::move(draw));
    deferredBytes_ += bytes;
    // Bounds what waiting draws may hold: with draws of 1 MiB each, the fifth passes the 4 MiB
    // limit and runs the whole queue at once.
    if (deferredBytes_ > kMostDeferredBytes) cpuTexels();
}

void RenderTexture::DropDeferred() const {
    deferred_.clear();
    deferredBytes_ = 0;
}

void RenderTexture::DrawDeferred() const {
    if (deferred_.empty()) return;
    // Taken out first: a draw must not find itself still waiting.
    std::vector<std::function<void(Bitmap&)>> draws;
    draws.swap(deferred_);
    deferredBytes_ = 0;
    for (auto& draw : draws) draw(texels_);
}

void RenderTexture::FillTexels(glm::u8vec4 colour) {
    // Written when the texels are next looked at: a fresh dig mask is cleared and then, in a
    // headless run, most often never read.
    DropDeferred();
    texels_ = Bitmap();
    fill_ = colour;
}

void RenderTexture::Clear(const glm::vec4& colour, bool clearDepth) {
    Renderer::Current().Clear(*this, colour, clearDepth);
}

void RenderTexture::DrawMesh(const Mesh& mesh, const glm::mat4& matrix, const Material& material, int pass) {
    Renderer::Current().DrawMesh(*this, mesh, matrix, material, pass);
}

Bitmap RenderTexture::ReadPixels() const {
    return Renderer::Current().ReadPixels(*this);
}
