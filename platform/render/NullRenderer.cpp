#include "platform/render/NullRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shaders.h"

void NullRenderer::RenderFrame(Scene&) {
    stats_ = {};
}

void NullRenderer::Clear(RenderTexture& target, const glm::vec4& colour, bool) {
    target.cpuTexels().Fill(ToBytes(colour));
    target.MarkDrawn();
}

bool NullRenderer::CpuVertexStage(const Mesh& mesh, const glm::mat4& matrix, const Material& material,
                                  int pass, std::vector<glm::vec2>& uvs, glm::u8vec4& colour) {
    const ShaderInfo* shader = Shaders::Find(material.shader());
    if (!shader || pass < 0 || pass >= shader->passes) return false;
    uvs.clear();
    uvs.reserve(mesh.vertexCount());
    if (shader->name == "MaskBrush") {
        glm::vec4 so = material.GetVector("_ScaleOffset");
        glm::vec2 size(std::abs(so.z) > 1e-12f ? so.z : 1.0f, std::abs(so.w) > 1e-12f ? so.w : 1.0f);
        for (const glm::vec3& v : mesh.vertices()) {
            glm::vec4 p = matrix * glm::vec4(v, 1.0f);
            uvs.push_back((glm::vec2(p) - glm::vec2(so.x, so.y)) / size);
        }
        colour = pass < 2 ? glm::u8vec4(0, 0, 0, 255) : glm::u8vec4(255, 255, 255, 255);
        return true;
    }
    if (shader->name == "Unlit") {
        for (const glm::vec3& v : mesh.vertices()) uvs.push_back(glm::vec2(matrix * glm::vec4(v, 1.0f)));
        colour = ToBytes(material.color());
        return true;
    }
    return false;
}

void NullRenderer::Rasterize(Bitmap& target, const std::vector<glm::vec2>& uvs,
                             const std::vector<std::uint32_t>& triangles, glm::u8vec4 colour) {
    const glm::vec2 size(static_cast<float>(target.width), static_cast<float>(target.height));
    auto edge = [](glm::vec2 a, glm::vec2 b, glm::vec2 p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] >= uvs.size() || triangles[t + 1] >= uvs.size() || triangles[t + 2] >= uvs.size())
            continue;
        glm::vec2 a = uvs[triangles[t]] * size, b = uvs[triangles[t + 1]] * size,
                  c = uvs[triangles[t + 2]] * size;
        float area = edge(a, b, c);
        if (std::abs(area) < 1e-12f) continue;
        // Both windings fill: a mask brush has no front or back.
        if (area < 0.0f) std::swap(b, c);
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(target.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(target.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // A texel centre on an edge shared by two triangles is filled by exactly one of them.
        auto owns = [](glm::vec2 from, glm::vec2 to) {
            glm::vec2 d = to - from;
            return d.y < 0.0f || (d.y == 0.0f && d.x > 0.0f);
        };
        bool ownAB = owns(a, b), ownBC = owns(b, c), ownCA = owns(c, a);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                float w0 = edge(b, c, p), w1 = edge(c, a, p), w2 = edge(a, b, p);
                bool in = (w0 > 0.0f || (w0 == 0.0f && ownBC)) && (w1 > 0.0f || (w1 == 0.0f && ownCA)) &&
                          (w2 > 0.0f || (w2 == 0.0f && ownAB));
                if (in) target.Set(x, y, colour);
            }
    }
}

void NullRenderer::DrawMesh(RenderTexture& target, const Mesh& mesh, const glm::mat4& matrix,
                            const Material& material, int pass) {
    if (!mesh.Problem().empty()) return;
    std::vector<glm::vec2> uvs;
    glm::u8vec4 colour;
    if (!CpuVertexStage(mesh, matrix, material, pass, uvs, colour)) return;
    Rasterize(target.cpuTexels(), uvs, mesh.triangles(), colour);
    target.MarkDrawn();
}

Bitmap NullRenderer::ReadPixels(const RenderTexture& target) {
    return target.cpuTexels();
}
