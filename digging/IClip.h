#pragma once

#include <glm/glm.hpp>
#include <polyclipping/clipper.hpp>
#include <vector>

class Mesh;

// The box around a clip shape, in world units of the trunk plane.
struct ClipBounds {
    glm::vec2 lowerPoint{0.0f};
    glm::vec2 upperPoint{0.0f};
};

// A shape a trunk can be clipped with.
class IClip {
public:
    virtual ~IClip() = default;
    virtual ClipBounds GetBounds() const = 0;
    // The outline in fixed point, world frame of the trunk plane.
    virtual const std::vector<ClipperLib::IntPoint>& GetVertices() const = 0;
    // The filled shape in world units, drawn into the ground's mask.
    virtual const Mesh& GetMesh() const = 0;
    // Whether the shape may touch the square block of side `size` centred on p.
    virtual bool CheckBlockOverlapping(glm::vec2 p, float size) const = 0;
};
