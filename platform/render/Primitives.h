#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Mesh.h"

// Built-in meshes for authored objects, centred on the origin, in the editor's usual sizes:
// box 1 x 1 x 1; sphere diameter 1; capsule and cylinder diameter 1 and height 2 along y; wedge a
// 1 x 1 x 1 ramp rising towards +z; plane 10 x 10 facing up; quad 1 x 1 facing -z.
class Primitives {
public:
    static Mesh Box(glm::vec3 size = glm::vec3(1.0f));
    static Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int ringsPerCap = 8);
    static Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    static Mesh Wedge(glm::vec3 size = glm::vec3(1.0f));
    static Mesh Plane(float size = 10.0f, int subdivisions = 10);
    static Mesh Quad(float size = 1.0f);

    // The shared default mesh of a primitive name ("box", "cube", "sphere", "capsule",
    // "cylinder", "wedge", "ramp", "plane", "quad"; not case sensitive), or null for another name.
    static std::shared_ptr<const Mesh> Shared(std::string_view name);
    static std::vector<std::string> Names();

    // What to draw for a mesh of which one unit of its own space covers the given pixels on
    // screen: the shared sphere, capsule and cylinder with fewer segments when they are small
    // there (their outline keeps within about three quarters of a pixel of the full mesh's),
    // else the mesh. Below kCoarsestBelow pixels of radius (and for 0) the coarse stand-in that
    // merged batches use; below kTinyBelow (but above 0) one coarser still, and below
    // kSpeckBelow four-sided ones, of a handful of triangles.
    static const Mesh* ForScreenScale(const Mesh* mesh, float pixelsPerUnit);
    static constexpr float kCoarsestBelow = 10.0f;
    static constexpr float kTinyBelow = 5.0f;
    static constexpr float kSpeckBelow = 2.5f;
};
