#pragma once

#include <glm/glm.hpp>
#include <vector>

// Ear clipping of a brush outline. The outline runs clockwise (right turns); a counter-clockwise
// ring finds no ear and gives no triangles.
class Triangulate {
public:
    // Triangle indices, three a triangle; only x and y of the vertices are read.
    static std::vector<int> Execute(const std::vector<glm::vec3>& vertices);
    // Whether P lies strictly inside ABC: a point on an edge or a corner is not.
    static bool TriangleContainsPoint(glm::vec2 A, glm::vec2 B, glm::vec2 C, glm::vec2 P);

    Triangulate() = delete;
};
