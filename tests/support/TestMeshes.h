#pragma once

#include <cmath>
#include <cstdint>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "platform/render/Mesh.h"

// A fan of triangles around a centre in the z = 0 plane, like the dig brush's circle.
inline Mesh Circle(glm::vec2 centre, float radius, int points) {
    std::vector<glm::vec3> vertices{{centre, 0.0f}};
    std::vector<std::uint32_t> triangles;
    for (int i = 0; i < points; ++i) {
        float a = 2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(points);
        vertices.push_back({centre + radius * glm::vec2(std::cos(a), std::sin(a)), 0.0f});
        triangles.insert(triangles.end(), {0u, static_cast<std::uint32_t>(1 + i),
                                           static_cast<std::uint32_t>(1 + (i + 1) % points)});
    }
    Mesh mesh;
    mesh.SetVertices(vertices);
    mesh.SetTriangles(triangles);
    return mesh;
}
