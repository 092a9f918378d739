#include "platform/render/RenderTexture.h"

#include <algorithm>

#include "platform/render/Renderer.h"

RenderTexture::RenderTexture(int width, int height, bool depthBuffer)
    : Texture(std::max(width, 1), std::max(height, 1)), depth_(depthBuffer), texels_(width_, height_) {}

void RenderTexture::Clear(const glm::vec4& colour, bool clearDepth) {
    Renderer::Current().Clear(*this, colour, clearDepth);
}

void RenderTexture::DrawMesh(const Mesh& mesh, const glm::mat4& matrix, const Material& material, int pass) {
    Renderer::Current().DrawMesh(*this, mesh, matrix, material, pass);
}

Bitmap RenderTexture::ReadPixels() const {
    return Renderer::Current().ReadPixels(*this);
}
