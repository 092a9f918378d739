#pragma once

#include <glm/glm.hpp>
#include <polyclipping/clipper.hpp>

// Fixed-point conversions between the dig polygons (integer points of the polygon library) and
// world units.
class VectorEx {
public:
    // Integer units per world unit.
    static constexpr float float2int64 = 100000.0f;

    // Each product is taken in single precision, then truncated toward zero.
    static ClipperLib::IntPoint ToVector2i(glm::vec2 p);
    static glm::vec3 ToVector3f(glm::vec2 p);
    static glm::vec3 ToVector3f(const ClipperLib::IntPoint& p);

    VectorEx() = delete;
};
