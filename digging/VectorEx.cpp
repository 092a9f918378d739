#include "digging/VectorEx.h"

namespace {

// A point thrown far off (or not a number) by a broken transform is held inside the polygon
// library's range instead of overflowing the conversion.
ClipperLib::cInt Truncate(float scaled) {
    constexpr float limit = 1.0e15f;
    if (!(scaled > -limit)) return scaled != scaled ? 0 : static_cast<ClipperLib::cInt>(-limit);
    if (!(scaled < limit)) return static_cast<ClipperLib::cInt>(limit);
    return static_cast<ClipperLib::cInt>(scaled);
}

}  // namespace

ClipperLib::IntPoint VectorEx::ToVector2i(glm::vec2 p) {
    float x = p.x * float2int64;
    float y = p.y * float2int64;
    return ClipperLib::IntPoint(Truncate(x), Truncate(y));
}

glm::vec3 VectorEx::ToVector3f(glm::vec2 p) {
    return glm::vec3(p.x, p.y, 0.0f);
}

glm::vec3 VectorEx::ToVector3f(const ClipperLib::IntPoint& p) {
    return glm::vec3(static_cast<float>(p.X) / float2int64, static_cast<float>(p.Y) / float2int64, 0.0f);
}
