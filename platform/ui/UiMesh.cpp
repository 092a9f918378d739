/*
 * Turns sprites and laid-out text into one list of coloured, textured triangles, with batches
 * marking which run of vertices belongs to which canvas. An image is cut into up to nine cells,
 * each clipped by the fill and fanned into triangles; text becomes one quad per glyph and pass.
 * Both append to the last batch, so a canvas's batch has to be begun before its content is added.
 */
#include "platform/ui/UiMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/FontAtlas.h"
#include "platform/ui/SpriteAtlas.h"

namespace {
glm::vec4 Sanitized(glm::vec4 color) {
    // NaN from a broken tween would come out as anything; it draws as nothing instead.
    for (int i = 0; i < 4; ++i)
        if (std::isnan(color[i])) color[i] = 0.0f;
    // Infinity passes the NaN test and is brought to 0 or 1 here.
    return glm::clamp(color, 0.0f, 1.0f);
}

// Twice the signed area of the triangle spanned by a and b: (2, 0) and (0, 3) give 6, for a
// triangle of area 3.
float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}
}  // namespace

void UiMesh::Clear() {
    vertices_.clear();
    batches_.clear();
}

void UiMesh::BeginBatch(glm::vec2 canvasSize) {
    // A canvas that added nothing leaves no batch behind, so only the last batch can be empty.
    if (!batches_.empty() && batches_.back().count == 0) batches_.pop_back();
    batches_.push_back({canvasSize, vertices_.size(), 0});
}

void UiMesh::AddPolygon(const std::vector<Corner>& polygon, const UiPlacement& placement, glm::vec4 color) {
    // Clipping can leave a cell with two corners, one or none when it lies outside the fill.
    if (polygon.size() < 3) return;
    if (batches_.empty()) BeginBatch(glm::vec2(0.0f));
    auto vertex = [&](const Corner& corner) {
        return OverlayVertex{placement.Map(corner.local), corner.uv, color};
    };
    // A fan around corner 0, which is right only for convex polygons. Five corners give the
    // triangles 0-1-2, 0-2-3 and 0-3-4.
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        vertices_.push_back(vertex(polygon[0]));
        vertices_.push_back(vertex(polygon[i]));
        vertices_.push_back(vertex(polygon[i + 1]));
    }
    // Counting from the batch's start works because vertices are only ever appended to the last
    // batch.
    batches_.back().count = vertices_.size() - batches_.back().first;
}

void UiMesh::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, glm::vec4 color) {
    if (batches_.empty()) BeginBatch(glm::vec2(0.0f));
    OverlayVertex corners[4] = {{min, {uv.x, uv.y}, color},
                                {{max.x, min.y}, {uv.z, uv.y}, color},
                                {max, {uv.z, uv.w}, color},
                                {{min.x, max.y}, {uv.x, uv.w}, color}};
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[i]);
    batches_.back().count = vertices_.size() - batches_.back().first;
}

void UiMesh::AddImage(const Sprite& sprite, glm::vec2 size, const UiPlacement& placement, glm::vec4 color,
                      Image::FillMethod fill, float amount) {
    // The negated test also turns away a NaN amount. Without a fill method the amount is ignored.
    if (fill != Image::FillMethod::None && !(amount > 0.0f)) return;
    amount = std::min(amount, 1.0f);
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;

    glm::vec2 low(0.0f), high = size;
    // At least one pixel each way, because the aspect fit and uvPerPixel both divide by it.
    glm::vec2 spriteSize = glm::max(sprite.size(), glm::vec2(1.0f));
    if (sprite.style.preserveAspect) {
        // The smaller ratio fits the whole sprite inside and the rest is split evenly: a 200 x 100
        // sprite in 100 x 100 gets fit 0.5 and covers (0, 25) to (100, 75).
        float fit = std::min(size.x / spriteSize.x, size.y / spriteSize.y);
        glm::vec2 shown = spriteSize * fit;
        low = (size - shown) * 0.5f;
        high = low + shown;
    }
    glm::vec2 extent = high - low;

    // Nine-slice: the borders in local units, shrunk together when they would overlap.
    glm::vec4 border = sprite.style.border;
    glm::vec4 local = border * sprite.style.borderScale;
    float largest = std::max({border.x, border.y, border.z, border.w});
    // A capsule's largest border becomes half the shorter side, which rounds the ends fully: a
    // border of 20 on a 200 x 60 rectangle is scaled by 30 / 20 to 30.
    if (sprite.style.capsule && largest > 0.0f)
        local = border * (std::min(extent.x, extent.y) * 0.5f / largest);
    // One factor for all four borders keeps the corners in proportion. Borders of 40 + 40 across a
    // width of 60 shrink by 0.75 to 30 each, and the middle column vanishes.
    float shrink = 1.0f;
    if (local.x + local.z > extent.x) shrink = std::min(shrink, extent.x / (local.x + local.z));
    if (local.y + local.w > extent.y) shrink = std::min(shrink, extent.y / (local.y + local.w));
    local *= shrink;

    glm::vec4 uv = sprite.uv;
    glm::vec2 uvPerPixel = glm::vec2(uv.z - uv.x, uv.w - uv.y) / spriteSize;
    float xs[4] = {low.x, low.x + local.x, high.x - local.z, high.x};
    // The texture is cut at the unscaled borders while xs and ys use the scaled ones, so a corner
    // always shows the same part of the sprite at whatever size it is drawn.
    float us[4] = {uv.x, uv.x + border.x * uvPerPixel.x, uv.z - border.z * uvPerPixel.x, uv.z};
    float ys[4] = {low.y, low.y + local.y, high.y - local.w, high.y};
    float vs[4] = {uv.y, uv.y + border.y * uvPerPixel.y, uv.w - border.w * uvPerPixel.y, uv.w};

    // The kept part of the rectangle, as half-planes f(p) <= 0 (a pie is cut into quarters,
    // each of which is convex).
    using HalfPlane = std::pair<glm::vec2, float>;  // normal n, offset d: keep n . p - d <= 0
    // The regions together make up the kept part, and each cell is clipped against each of them
    // separately. A region without half-planes keeps the whole cell.
    std::vector<std::vector<HalfPlane>> regions;
    if (fill == Image::FillMethod::None || amount >= 1.0f) {
        regions.push_back({});
    } else if (fill == Image::FillMethod::Horizontal) {
        regions.push_back({{{1.0f, 0.0f}, low.x + amount * extent.x}});
    } else if (fill == Image::FillMethod::Vertical) {
        // y grows downwards, so the bottom part is the larger y: with a height of 100 and amount
        // 0.3 the condition is 70 - y <= 0.
        regions.push_back({{{0.0f, -1.0f}, -(high.y - amount * extent.y)}});
    } else {
        // Angles are measured on the rectangle stretched to a square, so a quarter fill is
        // always the top-right quarter.
        glm::vec2 centre = (low + high) * 0.5f, half = extent * 0.5f;
        // The direction of a clock hand: 0 degrees points to the middle of the top edge, 90 to the
        // middle of the right edge.
        auto hand = [&](float degrees) {
            float a = degrees * std::numbers::pi_v<float> / 180.0f;
            return glm::vec2(std::sin(a) * half.x, -std::cos(a) * half.y);
        };
        float end = amount * 360.0f;
        for (int quarter = 0; quarter < 4; ++quarter) {
            float from = 90.0f * static_cast<float>(quarter), to = std::min(from + 90.0f, end);
            // Amount 0.6 ends at 216 degrees: two full quarters, a piece from 180 to 216, and then
            // the loop stops at 270.
            if (to <= from) break;
            glm::vec2 d0 = hand(from), d1 = hand(to);
            // Clockwise of d0 and anticlockwise of d1: cross(d0, p - c) >= 0, cross(p - c, d1) >= 0.
            glm::vec2 n0(d0.y, -d0.x), n1(-d1.y, d1.x);
            regions.push_back({{n0, glm::dot(n0, centre)}, {n1, glm::dot(n1, centre)}});
        }
    }

    color = Sanitized(color);
    if (color.w <= 0.0f) return;
    std::vector<Corner> cell, clipped;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Skips cells without area. A sprite without borders keeps just the middle cell.
            if (xs[column + 1] - xs[column] <= 0.0f || ys[row + 1] - ys[row] <= 0.0f) continue;
            glm::vec2 p0(xs[column], ys[row]), p1(xs[column + 1], ys[row + 1]);
            glm::vec2 t0(us[column], vs[row]), t1(us[column + 1], vs[row + 1]);
            for (const auto& region : regions) {
                cell = {{p0, t0}, {{p1.x, p0.y}, {t1.x, t0.y}}, {p1, t1}, {{p0.x, p1.y}, {t0.x, t1.y}}};
                // Cuts the cell by one half-plane after another, walking its edges from a to b;
                // what one cut leaves is the input of the next.
                for (const auto& [normal, offset] : region) {
                    clipped.clear();
                    for (size_t i = 0; i < cell.size(); ++i) {
                        const Corner& a = cell[i];
                        const Corner& b = cell[(i + 1) % cell.size()];
                        float fa = glm::dot(normal, a.local) - offset,
                              fb = glm::dot(normal, b.local) - offset;
                        if (fa <= 0.0f) clipped.push_back(a);
                        // The strict comparisons leave out a corner lying exactly on the line,
                        // which has been kept as a corner and must not be added twice.
                        if ((fa < 0.0f && fb > 0.0f) || (fa > 0.0f && fb < 0.0f)) {
                            // The fraction of the edge where f reaches zero: fa = -3 and fb = 1
                            // give 0.75. The uv is mixed by the same fraction, so the picture is
                            // cut off, not squeezed.
                            float t = fa / (fa - fb);
                            clipped.push_back({glm::mix(a.local, b.local, t), glm::mix(a.uv, b.uv, t)});
                        }
                    }
                    std::swap(cell, clipped);
                }
                AddPolygon(cell, placement, color);
            }
        }
}

void UiMesh::AddText(const TextLayout& layout, const UiPlacement& placement, glm::vec4 color,
                     const TextEffects& effects, FontAtlas& fonts, float pixelsPerUnit) {
    color = Sanitized(color);
    if (layout.glyphs.empty() || color.w <= 0.0f || !(pixelsPerUnit > 0.0f)) return;
    // A mirrored placement has a negative scale, but the size of the letters has to be positive.
    glm::vec2 scale = glm::abs(placement.scale);
    float screenPixels = layout.fontSize * scale.y * pixelsPerUnit;
    // Also false for NaN; text under one screen pixel high is not drawn.
    if (!(screenPixels >= 1.0f)) return;
    int pictureSize = FontAtlas::PictureSize(screenPixels);
    // Pictures are rendered at a nearby size and drawn at the exact one.
    float stretch = screenPixels / static_cast<float>(pictureSize);

    struct Pass {
        FontAtlas::Layer layer;
        glm::vec4 color;
        glm::vec2 shift;  // canvas units
    };
    std::vector<Pass> passes;
    // From em to pixels of the glyph picture: 0.06 em at a picture size of 50 is 3 pixels.
    float outline = effects.outlineWidth * static_cast<float>(pictureSize);
    float blur = effects.shadowSoftness * static_cast<float>(pictureSize);
    // Perceived brightness, weighted towards green: white gives 1 and black 0, so with the default
    // minimum of 0.5 black text gets the fill alone.
    float luminance = 0.2126f * color.x + 0.7152f * color.y + 0.0722f * color.z;
    if (effects.enabled && luminance >= effects.minLuminance) {
        if (effects.shadowAlpha > 0.0f)
            passes.push_back({FontAtlas::Layer::Shadow,
                              {0.0f, 0.0f, 0.0f, effects.shadowAlpha * color.w},
                              effects.shadowOffset * layout.fontSize * scale});
        // Every outline before any letter, so that no outline covers a neighbouring letter.
        if (outline > 0.0f && effects.outlineAlpha > 0.0f)
            passes.push_back({FontAtlas::Layer::Outline,
                              {glm::vec3(color) * effects.outlineShade, effects.outlineAlpha * color.w},
                              glm::vec2(0.0f)});
    }
    // Last, so the letters lie over their own shadows and outlines.
    passes.push_back({FontAtlas::Layer::Fill, color, glm::vec2(0.0f)});

    for (const Pass& pass : passes)
        for (const TextLayout::Glyph& glyph : layout.glyphs) {
            FontAtlas::GlyphImage image =
                fonts.Image(glyph.codepoint, layout.bold, pictureSize, pass.layer, outline, blur);
            if (image.size.x <= 0.0f) continue;
            // The pen on a whole screen pixel keeps the letters sharp.
            glm::vec2 pen = glm::round((placement.Map(glyph.pen) + pass.shift) * pixelsPerUnit);
            // Added after the rounding, so every pass of a glyph without a shift starts from the
            // same whole pixel.
            glm::vec2 min = pen + image.offset * stretch;
            glm::vec2 max = min + image.size * stretch;
            // Back from screen pixels to canvas units, which the batch is measured in.
            AddQuad(min / pixelsPerUnit, max / pixelsPerUnit, image.uv, pass.color);
        }
}

// `first` has to be the first vertex of a triangle, or the sum would pair corners of different
// triangles. Taking the absolute value makes the winding irrelevant.
float UiMesh::Area(size_t first) const {
    float area = 0.0f;
    for (size_t i = first; i + 2 < vertices_.size(); i += 3)
        area += std::abs(Cross(vertices_[i + 1].position - vertices_[i].position,
                               vertices_[i + 2].position - vertices_[i].position)) *
                0.5f;
    return area;
}
