/*
 * Generates the built-in meshes and picks cheaper versions of the round ones when they are small
 * on screen. Each shape function feeds a local Builder, directly or through Revolve and Disc; it
 * gathers vertices, orients triangles against an outward direction and moves its arrays into a
 * Mesh at the end. Shared keeps one mesh per name, and ForScreenScale recognises those objects by
 * pointer, so a sphere built by calling Sphere directly is returned unchanged.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <map>

namespace {
// Collects vertices and triangles; every triangle is put in clockwise order for the outward
// direction it is given, so the builders below need not get each winding right by hand.
class Builder {
public:
    std::uint32_t Vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
        vertices.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }

    // The three vertices must have been added already, since their positions decide the winding.
    // In the world's left-handed axes a clockwise front face has its cross product along the
    // outward direction, so an opposing one is fixed by swapping two corners.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
        glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // A tolerance, not a test for zero: the sine of a float pi is about -9e-8, so the vertices
        // of a sphere's bottom pole do not quite coincide.
        if (glm::dot(n, n) < 1e-14f) return;  // the pole rows of a sphere
        if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }

    // Corners in order around the quad; uvs (0, 0), (0, 1), (1, 1), (1, 0).
    void Quad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 normal) {
        // Four new vertices per quad, so faces meeting at an edge keep their own flat normals and
        // texture corners.
        std::uint32_t a = Vertex(p0, normal, {0, 0}), b = Vertex(p1, normal, {0, 1});
        std::uint32_t c = Vertex(p2, normal, {1, 1}), d = Vertex(p3, normal, {1, 0});
        Triangle(a, b, c, normal);
        Triangle(a, c, d, normal);
    }

    // Moves the arrays out, so it must be the last call on a builder.
    Mesh Build(const std::string& name) {
        Mesh mesh(name);
        mesh.SetVertices(std::move(vertices));
        mesh.SetNormals(std::move(normals));
        mesh.SetUVs(std::move(uvs));
        mesh.SetTriangles(std::move(triangles));
        return mesh;
    }

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> triangles;
};

// Rows of a sphere-like surface: ring i at polar angle theta, shifted along y by offset.
struct Ring {
    // Angle from the +y axis: 0 is the top pole, pi the bottom one.
    float theta;
    float offset;
    float v;
};

// Adds segments + 1 vertices per ring: the last repeats the first one's position but has u = 1, so
// the texture does not run backwards across the closing strip. Rings must come from top to bottom
// for v and the strips to follow each other.
void Revolve(Builder& b, const std::vector<Ring>& rings, float radius, int segments) {
    const float pi = glm::pi<float>();
    std::uint32_t first = static_cast<std::uint32_t>(b.vertices.size());
    for (const Ring& ring : rings)
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            glm::vec3 n(std::sin(ring.theta) * std::cos(phi), std::cos(ring.theta),
                        std::sin(ring.theta) * std::sin(phi));
            b.Vertex(n * radius + glm::vec3(0.0f, ring.offset, 0.0f), n,
                     {static_cast<float>(s) / static_cast<float>(segments), ring.v});
        }
    std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // With 4 segments a row is 5 vertices, so a = first + 1 has c = first + 6 straight
            // below it on the next ring.
            std::uint32_t a = first + r * row + s, c = a + row;
            // The sum of the corner normals points out of the middle of the patch, which is enough
            // for Triangle to choose the winding.
            glm::vec3 outward = b.normals[a] + b.normals[a + 1] + b.normals[c] + b.normals[c + 1];
            b.Triangle(a, a + 1, c + 1, outward);
            b.Triangle(a, c + 1, c, outward);
        }
}

// The rim gets its own vertices with the cap's flat normal, so a cylinder's edge stays sharp
// instead of sharing the side's normals.
void Disc(Builder& b, float y, float radius, int segments, glm::vec3 normal) {
    const float pi = glm::pi<float>();
    std::uint32_t centre = b.Vertex({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    std::uint32_t first = static_cast<std::uint32_t>(b.vertices.size());
    for (int s = 0; s < segments; ++s) {
        float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
        glm::vec2 d(std::cos(phi), std::sin(phi));
        b.Vertex({d.x * radius, y, d.y * radius}, normal, 0.5f + 0.5f * d);
    }
    // The modulo closes the fan on the first rim vertex. No seam copy is needed, as the uvs follow
    // the position in the disc and do not wrap.
    for (int s = 0; s < segments; ++s)
        b.Triangle(centre, first + static_cast<std::uint32_t>(s),
                   first + static_cast<std::uint32_t>((s + 1) % segments), normal);
}

std::string Lower(std::string_view text) {
    std::string s(text);
    // Taking the character as unsigned matters: tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

Mesh Primitives::Box(glm::vec3 size) {
    Builder b;
    glm::vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            glm::vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = h[(axis + 1) % 3];
            v[(axis + 2) % 3] = h[(axis + 2) % 3];
            // The face centre; u and v are half edges along the other two axes. For size (2, 4, 6)
            // and the +x face, c is (1, 0, 0) and the corners are (1, ±2, ±3).
            glm::vec3 c = n * h;
            b.Quad(c - u - v, c - u + v, c + u + v, c + u - v, n);
        }
    return b.Build("box");
}

Mesh Primitives::Sphere(float radius, int segments, int rings) {
    // Three segments and two rings are the least that still enclose a volume.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Ring> rows;
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        rows.push_back({t * glm::pi<float>(), 0.0f, 1.0f - t});
    }
    Builder b;
    Revolve(b, rows, radius, segments);
    return b.Build("sphere");
}

Mesh Primitives::Capsule(float radius, float height, int segments, int ringsPerCap) {
    segments = std::max(segments, 3);
    ringsPerCap = std::max(ringsPerCap, 1);
    // Half the length of the straight side: height is measured from tip to tip. A height below the
    // diameter gives 0, hence a plain sphere, and Triangle drops the empty strip between the two
    // equator rows.
    float half = std::max(height * 0.5f - radius, 0.0f);
    float total = 2.0f * (radius + half);
    std::vector<Ring> rows;
    // The equator is there twice: the end of the top cap and the start of the bottom one, with
    // the straight side between them.
    for (int r = 0; r <= ringsPerCap; ++r) {
        float theta = 0.5f * glm::pi<float>() * static_cast<float>(r) / static_cast<float>(ringsPerCap);
        // v follows the height, so the texture is not squeezed on the straight side. For radius
        // 0.5 and height 2 the top cap runs from 1 to 0.75, the side to 0.25 and the bottom cap to
        // 0.
        rows.push_back({theta, half, (std::cos(theta) * radius + half) / total + 0.5f});
    }
    for (int r = 0; r <= ringsPerCap; ++r) {
        float theta =
            0.5f * glm::pi<float>() * (1.0f + static_cast<float>(r) / static_cast<float>(ringsPerCap));
        rows.push_back({theta, -half, (std::cos(theta) * radius - half) / total + 0.5f});
    }
    Builder b;
    Revolve(b, rows, radius, segments);
    return b.Build("capsule");
}

Mesh Primitives::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float pi = glm::pi<float>();
    float h = height * 0.5f;
    Builder b;
    std::uint32_t first = static_cast<std::uint32_t>(b.vertices.size());
    // One step past the last segment, for the same u = 1 seam as in Revolve.
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
        glm::vec3 n(std::cos(phi), 0.0f, std::sin(phi));
        float u = static_cast<float>(s) / static_cast<float>(segments);
        b.Vertex(n * radius + glm::vec3(0.0f, h, 0.0f), n, {u, 1.0f});
        b.Vertex(n * radius - glm::vec3(0.0f, h, 0.0f), n, {u, 0.0f});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        // Top and bottom vertices alternate: segment 0 uses 0, 1, 2 and 3, segment 1 uses 2, 3, 4
        // and 5.
        std::uint32_t top = first + 2 * s, bottom = top + 1, nextTop = top + 2, nextBottom = top + 3;
        glm::vec3 outward = b.normals[top] + b.normals[nextTop];
        b.Triangle(top, nextTop, nextBottom, outward);
        b.Triangle(top, nextBottom, bottom, outward);
    }
    Disc(b, h, radius, segments, {0.0f, 1.0f, 0.0f});
    Disc(b, -h, radius, segments, {0.0f, -1.0f, 0.0f});
    return b.Build("cylinder");
}

Mesh Primitives::Wedge(glm::vec3 size) {
    glm::vec3 h = size * 0.5f;
    Builder b;
    b.Quad({-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {0, -1, 0});
    b.Quad({-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {0, 0, 1});
    // Perpendicular to the ramp direction (0, size.y, size.z), and facing up and towards -z. For
    // equal y and z it is (0, 0.707, -0.707).
    glm::vec3 slope = glm::normalize(glm::vec3(0.0f, size.z, -size.y));
    b.Quad({-h.x, -h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, -h.y, -h.z}, slope);
    for (float sign : {-1.0f, 1.0f}) {
        glm::vec3 n(sign, 0.0f, 0.0f);
        std::uint32_t a = b.Vertex({sign * h.x, -h.y, -h.z}, n, {0, 0});
        std::uint32_t c = b.Vertex({sign * h.x, -h.y, h.z}, n, {1, 0});
        std::uint32_t d = b.Vertex({sign * h.x, h.y, h.z}, n, {1, 1});
        // The same corner order serves both ends; Triangle swaps it for the one where it would
        // face inwards.
        b.Triangle(a, c, d, n);
    }
    return b.Build("wedge");
}

// The size is the whole edge length, centred on the origin. Two subdivisions give 3 x 3 vertices
// and 8 triangles.
Mesh Primitives::Plane(float size, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    Builder b;
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (int z = 0; z <= subdivisions; ++z)
        for (int x = 0; x <= subdivisions; ++x) {
            glm::vec2 t(static_cast<float>(x) / static_cast<float>(subdivisions),
                        static_cast<float>(z) / static_cast<float>(subdivisions));
            b.Vertex({(t.x - 0.5f) * size, 0.0f, (t.y - 0.5f) * size}, up, t);
        }
    std::uint32_t row = static_cast<std::uint32_t>(subdivisions + 1);
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(subdivisions); ++z)
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(subdivisions); ++x) {
            std::uint32_t a = z * row + x;
            b.Triangle(a, a + row, a + row + 1, up);
            b.Triangle(a, a + row + 1, a + 1, up);
        }
    return b.Build("plane");
}

Mesh Primitives::Quad(float size) {
    float h = size * 0.5f;
    Builder b;
    // Faces -z, towards a viewer looking along +z.
    b.Quad({-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {0, 0, -1});
    return b.Build("quad");
}

std::shared_ptr<const Mesh> Primitives::Shared(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const Mesh>> shared;
    std::string key = Lower(name);
    // Aliases are folded before the lookup, so "cube" and "box" yield the same object and pointer
    // comparisons hold for both.
    if (key == "cube") key = "box";
    if (key == "ramp") key = "wedge";
    if (auto it = shared.find(key); it != shared.end()) return it->second;
    std::shared_ptr<const Mesh> mesh;
    if (key == "box")
        mesh = std::make_shared<const Mesh>(Box());
    else if (key == "sphere")
        mesh = std::make_shared<const Mesh>(Sphere());
    else if (key == "capsule")
        mesh = std::make_shared<const Mesh>(Capsule());
    else if (key == "cylinder")
        mesh = std::make_shared<const Mesh>(Cylinder());
    else if (key == "wedge")
        mesh = std::make_shared<const Mesh>(Wedge());
    else if (key == "plane")
        mesh = std::make_shared<const Mesh>(Plane());
    else if (key == "quad")
        mesh = std::make_shared<const Mesh>(Quad());
    else
        return nullptr;
    // An unknown name has returned null by now, so the map holds no empty entries.
    shared[key] = mesh;
    return mesh;
}

const Mesh* Primitives::ForScreenScale(const Mesh* mesh, float pixelsPerUnit) {
    // A polygon of n sides strays r (1 - cos(pi / n)) from its circle of radius r: three
    // quarters of a pixel at a radius of 39 pixels for 16 sides, 22 for 12, 10 for 8 and 2.5
    // for 4; below 5 pixels the round caps of spheres and capsules are 8-sided too. Sides in
    // fours keep the full mesh's bounds.
    static const Mesh* sphere = Shared("sphere").get();
    // The raw pointers stay valid because the map in Shared keeps a reference to each mesh and
    // drops none.
    static const Mesh* capsule = Shared("capsule").get();
    static const Mesh* cylinder = Shared("cylinder").get();
    if (!mesh || (mesh != sphere && mesh != capsule && mesh != cylinder)) return mesh;
    float radius = 0.5f * pixelsPerUnit;  // all three are half a unit round
    // From 78 pixels per unit up the full mesh is used, and the tables below are not built until
    // something smaller is asked for.
    if (radius >= 39.0f) return mesh;
    static const Mesh spheres[5] = {Sphere(0.5f, 16, 10), Sphere(0.5f, 12, 8), Sphere(0.5f, 8, 6),
                                    Sphere(0.5f, 8, 4), Sphere(0.5f, 4, 2)};
    static const Mesh capsules[5] = {Capsule(0.5f, 2.0f, 16, 5), Capsule(0.5f, 2.0f, 12, 4),
                                     Capsule(0.5f, 2.0f, 8, 3), Capsule(0.5f, 2.0f, 8, 2),
                                     Capsule(0.5f, 2.0f, 4, 1)};
    // Entries 2 and 3 are alike because a cylinder has no round caps to simplify; the repeat keeps
    // the speck mesh at index 4 as in the other tables.
    static const Mesh cylinders[5] = {Cylinder(0.5f, 2.0f, 16), Cylinder(0.5f, 2.0f, 12),
                                      Cylinder(0.5f, 2.0f, 8), Cylinder(0.5f, 2.0f, 8),
                                      Cylinder(0.5f, 2.0f, 4)};
    // A size of 0 (unknown) gets the coarse stand-in the merged batches are built with.
    int level = radius <= 0.0f            ? 2
                : radius < kSpeckBelow    ? 4
                : radius < kTinyBelow     ? (mesh == cylinder ? 2 : 3)
                : radius < kCoarsestBelow ? 2
                : radius < 22.0f          ? 1
                                          : 0;
    // Points into the static tables: the caller does not own the result, and the same level gives
    // the same address each time.
    return (mesh == sphere ? spheres : mesh == capsule ? capsules : cylinders) + level;
}

// The aliases "cube" and "ramp" are left out. A new shape needs an entry here as well as a branch
// in Shared.
std::vector<std::string> Primitives::Names() {
    return {"box", "sphere", "capsule", "cylinder", "wedge", "plane", "quad"};
}
