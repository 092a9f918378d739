#include "platform/render/NullRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shaders.h"

void NullRenderer::RenderFrame(Scene&) {
    stats_ = {};
}

void NullRenderer::Clear(RenderTexture& target, const glm::vec4& colour, bool) {
    target.FillTexels(ToBytes(colour));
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
    // One row of the colour, copied into each run.
    std::vector<glm::u8vec4> run(static_cast<size_t>(std::max(target.width, 0)), colour);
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
        auto inside = [&](int x, float py) {
            glm::vec2 p(static_cast<float>(x) + 0.5f, py);
            float w0 = edge(b, c, p), w1 = edge(c, a, p), w2 = edge(a, b, p);
            return (w0 > 0.0f || (w0 == 0.0f && ownBC)) && (w1 > 0.0f || (w1 == 0.0f && ownCA)) &&
                   (w2 > 0.0f || (w2 == 0.0f && ownAB));
        };
        // Each row is one run of texels: its ends are found from where the row crosses the
        // edges (x = r0 + r1 * y for each edge), then settled by the same per-texel test, and
        // the run between is filled.
        struct Bound {
            int side = 0;  // 1: the run starts there, -1: it ends there, 0: the edge is level
            float r0 = 0.0f, r1 = 0.0f;
        };
        auto bound = [](glm::vec2 from, glm::vec2 to) {
            Bound e;
            float B = -(to.y - from.y);
            // A level edge bounds no run: a row on its outer side finds no texel in the walk.
            if (B == 0.0f) return e;
            float inv = 1.0f / B;
            // A = (to.x - from.x) * (y - from.y) + (to.y - from.y) * from.x
            float a1 = to.x - from.x;
            float a0 = -a1 * from.y + (to.y - from.y) * from.x;
            e.side = B > 0.0f ? 1 : -1;
            e.r0 = -a0 * inv - 0.5f;
            e.r1 = -a1 * inv;
            return e;
        };
        const Bound bounds[3] = {bound(b, c), bound(c, a), bound(a, b)};
        // With no edge close to level, a crossing lands within a hundredth of a texel of where
        // it is, so an end that far from a texel centre needs no test.
        bool steep = true;
        for (const Bound& e : bounds) steep = steep && (e.side == 0 || std::fabs(e.r1) <= 16.0f);
        constexpr float kClear = 0.02f;
        for (int y = y0; y <= y1; ++y) {
            float py = static_cast<float>(y) + 0.5f;
            float lo = static_cast<float>(x0), hi = static_cast<float>(x1);
            for (const Bound& e : bounds) {
                if (e.side > 0)
                    lo = std::max(lo, e.r0 + e.r1 * py);
                else if (e.side < 0)
                    hi = std::min(hi, e.r0 + e.r1 * py);
            }
            if (hi < lo - 1.5f) continue;
            // lo >= x0 >= 0: the casts round down.
            int left = static_cast<int>(lo);
            float leftFrac = lo - static_cast<float>(left);
            if (steep && leftFrac > kClear && leftFrac < 1.0f - kClear) {
                ++left;
            } else {
                left = std::max(x0, left - 1);
                while (left <= x1 && !inside(left, py)) ++left;
            }
            int right = x1;
            if (hi >= 0.0f) {
                right = static_cast<int>(hi);
                float rightFrac = hi - static_cast<float>(right);
                if (!(steep && rightFrac > kClear && rightFrac < 1.0f - kClear)) {
                    right = std::min(x1, right + 1);
                    while (right >= left && !inside(right, py)) --right;
                }
            } else {
                right = std::min(x1, static_cast<int>(hi + 2.0f));
                while (right >= left && !inside(right, py)) --right;
            }
            if (left > right) continue;
            std::uint8_t* row = target.pixels.data() + (static_cast<size_t>(y) * target.width + left) * 4;
            std::memcpy(row, run.data(), static_cast<size_t>(right - left + 1) * 4);
        }
    }
}

void NullRenderer::DrawMesh(RenderTexture& target, const Mesh& mesh, const glm::mat4& matrix,
                            const Material& material, int pass) {
    if (!mesh.Problem().empty()) return;
    std::vector<glm::vec2> uvs;
    glm::u8vec4 colour;
    if (!CpuVertexStage(mesh, matrix, material, pass, uvs, colour)) return;
    if (last_.target == target.resourceId() && last_.targetVersion == target.version() &&
        last_.mesh == mesh.resourceId() && last_.meshVersion == mesh.version() && last_.colour == colour &&
        last_.uvs == uvs)
        return;
    size_t bytes = uvs.size() * sizeof(glm::vec2) + mesh.triangles().size() * sizeof(std::uint32_t);
    target.DeferCpuDraw([uvs, triangles = mesh.triangles(),
                         colour](Bitmap& texels) { Rasterize(texels, uvs, triangles, colour); },
                        bytes);
    target.MarkDrawn();
    last_ = {target.resourceId(), target.version(), mesh.resourceId(),
             mesh.version(),      colour,           std::move(uvs)};
}

Bitmap NullRenderer::ReadPixels(const RenderTexture& target) {
    Bitmap texels = target.cpuTexels();
    target.KeepStoredChannels(texels);
    return texels;
}
