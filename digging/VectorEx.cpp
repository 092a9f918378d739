#include "digging/VectorEx.h"

ClipperLib::IntPoint VectorEx::ToVector2i(glm::vec2 p) {
    float x = p.x * float2int64;
    float y = p.y * float2int64;
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y));
}

glm::vec3 VectorEx::ToVector3f(glm::vec2 p) {
    return glm::vec3(p.x, p.y, 0.0f);
}

glm::vec3 VectorEx::ToVector3f(const ClipperLib::IntPoint& p) {
    return glm::vec3(static_cast<float>(p.X) / float2int64, static_cast<float>(p.Y) / float2int64, 0.0f);
}
