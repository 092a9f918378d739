#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Bitmap.h"

// How a sprite is stretched over its element's rectangle.
struct SpriteStyle {
    // Nine-slice borders in sprite pixels (left, top, right, bottom): the corners keep their
    // size and only the middle stretches. All zero stretches the whole picture.
    glm::vec4 border{0.0f};
    // Canvas units one border pixel covers.
    float borderScale = 1.0f;
    // The corners take half the shorter side whatever the size: pills and bars.
    bool capsule = false;
    // Drawn as large as it fits with its own aspect, centred (icons keep their shape).
    bool preserveAspect = false;
};

struct ShapeSprite {
    Bitmap image;  // top row first, straight alpha
    SpriteStyle style;
};

// The sprites the game draws itself at start-up instead of shipping art: "shape:..." primitives
// for panels, bars and markers, and "icon:..." pictograms. They are white and light grey so that
// the Image colour tints them; icons, the check and the coin carry a soft dark outline that keeps
// them readable over the scene. Fully transparent pixels hold the colour of the shape's edge, so
// that filtering never draws a light or dark fringe.
class ShapeSprites {
public:
    static const std::vector<std::string>& Names();
    // Empty for a name that is not one of them.
    static std::optional<ShapeSprite> Draw(std::string_view name);
};
