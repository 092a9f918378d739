#pragma once

#include <glm/glm.hpp>
#include <polyclipping/clipper.hpp>
#include <vector>

// One square cell of a trunk's grid: the solid part of its square as integer polygons, and the
// side walls along their outlines in trunk-local world units.
class DestructibleBlock {
public:
    ClipperLib::Paths polygons;
    std::vector<glm::vec3> subVertices;
    std::vector<glm::vec2> subTexCoords;
    std::vector<glm::vec3> subNormals;
    std::vector<int> subTriangles;  // into this block's own arrays
    float wallDepth = 0.0f;         // what the walls were built with

    // Keeps the new polygons and rebuilds the walls, `depth` long along +z.
    void UpdateSubEdgeMesh(ClipperLib::Paths inPolygons, float depth);
    // Whether walls built from these polygons would differ from the ones it has.
    bool Differs(const ClipperLib::Paths& inPolygons, float depth) const {
        return inPolygons != polygons || depth != wallDepth;
    }
};
