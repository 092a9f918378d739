#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

class FontAtlas;
struct Sprite;
struct TextLayout;

// Where a piece of UI goes: canvas = offset + scale * local.
struct UiPlacement {
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};

    glm::vec2 Map(glm::vec2 local) const { return offset + scale * local; }
    // `inner` first, then this one.
    UiPlacement Then(const UiPlacement& inner) const { return {Map(inner.offset), scale * inner.scale}; }
};

// The outline and soft drop shadow that keep light labels readable over the 3D scene. Sizes are
// in em (fractions of the font size). Dark labels sit on light buttons and get neither.
struct TextEffects {
    bool enabled = true;
    float minLuminance = 0.5f;  // labels at least this light get the effects
    float outlineWidth = 0.06f;
    float outlineShade = 0.2f;  // the outline's colour: the label's, darkened by this factor
    float outlineAlpha = 0.85f;
    glm::vec2 shadowOffset{0.0f, 0.06f};
    float shadowSoftness = 0.05f;
    float shadowAlpha = 0.4f;
};

// The triangles of a frame's UI in drawing order, cut into batches (one per canvas) that each
// draw with one call on the UI atlas. Geometry only: no GL here.
class UiMesh {
public:
    struct Batch {
        glm::vec2 canvasSize{0.0f};
        size_t first = 0;
        size_t count = 0;
    };

    void Clear();
    // Starts the batch of a canvas; what is added next belongs to it.
    void BeginBatch(glm::vec2 canvasSize);

    // A sprite over the local rectangle (0, 0)-(size), stretched or nine-sliced as the sprite
    // says, and cut down by the fill: Horizontal keeps the left part, Vertical the bottom part,
    // Radial360 a pie from twelve o'clock clockwise.
    void AddImage(const Sprite& sprite, glm::vec2 size, const UiPlacement& placement, glm::vec4 color,
                  Image::FillMethod fill = Image::FillMethod::None, float amount = 1.0f);
    // A laid-out label. pixelsPerUnit: screen pixels per canvas unit, for glyph pictures of the
    // size they are shown at, on whole pixels.
    void AddText(const TextLayout& layout, const UiPlacement& placement, glm::vec4 color,
                 const TextEffects& effects, FontAtlas& fonts, float pixelsPerUnit);

    const std::vector<OverlayVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    // The area the triangles from `first` on cover, overlaps counted twice (tests, statistics).
    float Area(size_t first = 0) const;

private:
    struct Corner {
        glm::vec2 local;
        glm::vec2 uv;
    };
    void AddPolygon(const std::vector<Corner>& polygon, const UiPlacement& placement, glm::vec4 color);
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, glm::vec4 color);

    std::vector<OverlayVertex> vertices_;
    std::vector<Batch> batches_;
};
