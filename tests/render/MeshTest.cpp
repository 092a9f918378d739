/*
 * Checks mesh data from three sources: built-in primitives, meshes filled in by code and JSON
 * assets. The primitives run through one parameterised test that compares winding, normals, bounds
 * and enclosed volume with the ideal shape. Further tests cover problem reports, version changes,
 * normal calculation and the reading of a mesh field from a name or path. The last one builds
 * render lists from a scene to see which triangle count is chosen at each distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderList.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"

namespace {
// Volume enclosed by a closed mesh; positive when every triangle's clockwise front faces out.
double SignedVolume(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    double volume = 0.0;
    // Each triangle forms a tetrahedron with the origin, of signed volume a · (b × c) / 6; the
    // corners (1,0,0), (0,1,0), (0,0,1) give 1/6. Over a closed surface the parts outside the
    // shape cancel, so one flipped face makes the sum wrong. Open sheets enclose nothing, and
    // their sum has no such meaning.
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        volume +=
            glm::dot(glm::dvec3(v[t[i]]), glm::cross(glm::dvec3(v[t[i + 1]]), glm::dvec3(v[t[i + 2]]))) / 6.0;
    return volume;
}

struct PrimitiveCase {
    std::string name;
    glm::vec3 size;  // bounds
    double volume;   // of the ideal shape; 0 for open sheets
    // A fraction of the volume, not an absolute amount: the sphere's 0.03 allows about 0.016
    // around 0.524.
    double tolerance;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};
}  // namespace

TEST_P(PrimitiveTest, IsWellFormedWoundOutwardAndSized) {
    const PrimitiveCase& c = GetParam();
    auto mesh = Primitives::Shared(c.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Problem(), "");
    ASSERT_GT(mesh->triangleCount(), 0u);
    // Asserted rather than expected, because the winding loop indexes the normals with vertex
    // indices.
    ASSERT_EQ(mesh->normals().size(), mesh->vertexCount());
    ASSERT_EQ(mesh->uvs().size(), mesh->vertexCount());

    for (const glm::vec3& n : mesh->normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);

    // Each triangle's winding agrees with its vertex normals: clockwise seen from the front.
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    const auto& n = mesh->normals();
    for (size_t i = 0; i < t.size(); i += 3) {
        // The cross product of two edges points out of the clockwise front in these left-handed
        // axes. Summing the three vertex normals lets smooth shapes pass, where no single normal
        // matches the facet. The strict comparison also rejects triangles without area, whose
        // cross product is zero.
        glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        ASSERT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.0f)
            << c.name << " triangle " << i / 3;
    }

    EXPECT_NEAR(mesh->boundsMax().x - mesh->boundsMin().x, c.size.x, 1e-4f);
    EXPECT_NEAR(mesh->boundsMax().y - mesh->boundsMin().y, c.size.y, 1e-4f);
    EXPECT_NEAR(mesh->boundsMax().z - mesh->boundsMin().z, c.size.z, 1e-4f);
    glm::vec3 centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    EXPECT_NEAR(glm::length(centre), 0.0f, 1e-4f) << "centred on the origin";

    // A closed surface with every face outwards encloses its shape's volume (less a little for
    // the flat facets of a round one).
    if (c.volume > 0.0) {
        EXPECT_NEAR(SignedVolume(*mesh), c.volume, c.volume * c.tolerance) << c.name;
    }
}

// The round volumes use a radius of 0.5: the capsule is a cylinder of length 1 plus a whole
// sphere, about 1.309, and the cylinder of height 2 is about 1.571. The wedge is half the box. The
// final lambda names each test after its shape, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{"box", {1, 1, 1}, 1.0, 1e-6},
                                           PrimitiveCase{"sphere", {1, 1, 1}, M_PI / 6.0, 0.03},
                                           PrimitiveCase{
                                               "capsule", {1, 2, 1}, M_PI * 0.25 * 1.0 + M_PI / 6.0, 0.03},
                                           PrimitiveCase{"cylinder", {1, 2, 1}, M_PI * 0.25 * 2.0, 0.02},
                                           PrimitiveCase{"wedge", {1, 1, 1}, 0.5, 1e-6},
                                           PrimitiveCase{"plane", {10, 0, 10}, 0.0, 0.0},
                                           PrimitiveCase{"quad", {1, 1, 0}, 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

TEST(PrimitivesTest, FlatOnesFaceTheirViewerAndNamesAreShared) {
    EXPECT_EQ(Primitives::Shared("plane")->normals().front(), glm::vec3(0, 1, 0));
    EXPECT_EQ(Primitives::Shared("quad")->normals().front(), glm::vec3(0, 0, -1));
    // Aliases must return the very same mesh, not an equal one; an unknown name gives null rather
    // than an error.
    EXPECT_EQ(Primitives::Shared("Cube"), Primitives::Shared("box"));
    EXPECT_EQ(Primitives::Shared("ramp"), Primitives::Shared("wedge"));
    EXPECT_EQ(Primitives::Shared("teapot"), nullptr);
    // The wedge rises towards +z: its top edge is at the far end.
    auto wedge = Primitives::Shared("wedge");
    for (const glm::vec3& p : wedge->vertices()) {
        // The wedge spans -0.5 to 0.5, so this picks out just the vertices of the top edge.
        if (p.y > 0.4f) {
            EXPECT_GT(p.z, 0.4f);
        }
    }
}

TEST(MeshTest, ProblemsNameWhatIsWrong) {
    struct Case {
        const char* what;
        std::vector<glm::vec3> vertices;
        std::vector<glm::vec3> normals;
        std::vector<std::uint32_t> triangles;
        const char* fragment;
    };
    std::vector<glm::vec3> three{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    // The first two cases leave the normals empty so that the index list is the only fault. In the
    // first, position 2 holds the value 3, while three vertices allow 0 to 2 at most.
    std::vector<Case> cases{
        {"index past the end", three, {}, {0, 1, 3}, "triangle index 2 is 3"},
        {"half a triangle", three, {}, {0, 1}, "not a multiple of 3"},
        {"normals short", three, {{0, 0, -1}}, {0, 1, 2}, "1 normals for 3 vertices"},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        // The setters take faulty data without throwing; the fault shows up only when Problem() is
        // asked.
        mesh.SetVertices(c.vertices);
        mesh.SetNormals(c.normals);
        mesh.SetTriangles(c.triangles);
        EXPECT_NE(mesh.Problem().find(c.fragment), std::string::npos) << c.what << ": " << mesh.Problem();
    }
}

TEST(MeshTest, EditsMarkTheMeshChangedAndNormalsFollowTheWinding) {
    // The dig face quad: clockwise from the front, which looks along +z.
    Mesh mesh;
    mesh.MarkDynamic();
    std::uint64_t start = mesh.version();
    mesh.SetVertices({{0, 0, 0}, {0, 2, 0}, {3, 2, 0}, {3, 0, 0}});
    // For triangle 0, 1, 3 the edges are (0,2,0) and (3,0,0). Their cross product is (0,0,-6),
    // which normalises to the (0,0,-1) expected below.
    mesh.SetTriangles({0, 1, 3, 3, 1, 2});
    EXPECT_GT(mesh.version(), start);
    mesh.RecalculateNormals();
    for (const glm::vec3& n : mesh.normals()) EXPECT_NEAR(glm::distance(n, glm::vec3(0, 0, -1)), 0.0f, 1e-6f);
    // The bounds follow the new vertices although nothing here asks for them to be recomputed.
    EXPECT_EQ(mesh.boundsMax(), glm::vec3(3, 2, 0));

    Mesh copy = mesh;
    EXPECT_NE(copy.resourceId(), mesh.resourceId()) << "a copy is a mesh of its own for the renderer";
}

TEST(MeshTest, AssetsLoadByPathAndBadOnesNameTheField) {
    TempFolder folder;
    folder.Write("Meshes/Tri.json", R"({"vertices": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,2]})");
    // The second vertex has two numbers, so the error must point at vertices[1]. The next file is
    // well-formed JSON of the right shape, but its index 7 exceeds the three vertices.
    folder.Write("Meshes/Bad.json", R"({"vertices": [[0,0,0],[0,1]], "triangles": [0,1,2]})");
    folder.Write("Meshes/Broken.json", R"({"vertices": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,7]})");
    ResourceRoot root(folder.path());

    auto tri = Mesh::Find("Meshes/Tri");
    ASSERT_EQ(tri->triangleCount(), 1u);
    EXPECT_EQ(tri->name(), "Meshes/Tri");
    EXPECT_NEAR(glm::distance(tri->normals()[0], glm::vec3(0, 0, -1)), 0.0f, 1e-6f)
        << "normals made when absent";
    EXPECT_EQ(Mesh::Find("Meshes/Tri"), tri) << "cached";

    try {
        Mesh::Load("Meshes/Bad");
        FAIL() << "no error";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("Bad.json: vertices[1]: expected a list of 3 numbers"),
                  std::string::npos)
            << e.what();
    }
    // Index faults stop a load, unlike with a mesh filled in by code, where they are merely
    // reported.
    EXPECT_THROW(Mesh::Load("Meshes/Broken"), LoadError);

    // As an authored field: a primitive name, a path, or an error naming both readings.
    MeshRef field;
    NullReadContext context;
    Codec<MeshRef>::Read("sphere", field, context);
    EXPECT_EQ(field, Primitives::Shared("sphere"));
    try {
        // Through the codec a failed lookup surfaces as a FieldError, where Mesh::Load throws
        // LoadError.
        Codec<MeshRef>::Read("Meshes/Nope", field, context);
        FAIL() << "no error";
    } catch (const FieldError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Meshes/Nope\" is no primitive"), std::string::npos)
            << e.what();
    }
}

// Round built-in meshes drawn small get fewer triangles, each step smaller on screen, with the
// same extent; near ones, other meshes and lists built without a frame height keep theirs.
TEST(PrimitivesTest, SmallRoundOnesAreDrawnWithFewerTriangles) {
    TestEngine test;
    GameObject* eye = test.scene().CreateObject("Eye");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    const auto place = [&](const char* primitive, float z) {
        GameObject* object = test.scene().CreateObject(primitive);
        object->transform().SetPosition({0.0f, 0.0f, z});
        object->AddComponent<MeshRenderer>()->mesh = Primitives::Shared(primitive);
    };
    // Must stay in increasing order: the loop at the end pairs item i with distances[i] and
    // expects fewer triangles at each step.
    const float distances[] = {3.0f, 15.0f, 30.0f, 100.0f, 250.0f};
    for (float z : distances) {
        place("sphere", z);
        place("capsule", z);
        place("cylinder", z);
        place("box", z);
    }
    std::set<std::uint64_t> reported;
    const auto drawn = [&](float pixelHeight, const std::string& name) {
        std::vector<const Mesh*> meshes;
        // Selecting by mesh name works because the reduced meshes keep the name of the full one. A
        // pixelHeight of 0 stands for a list built without a frame height.
        for (const RenderList::Item& item :
             RenderList::Build(test.scene(), 9.0f / 16.0f, reported, nullptr, pixelHeight).opaque)
            if (item.mesh->name() == name) meshes.push_back(item.mesh);
        return meshes;
    };
    for (const char* name : {"sphere", "capsule", "cylinder", "box"}) {
        SCOPED_TRACE(name);
        // Meshes are compared by address, so an equal copy of the full mesh would not pass.
        const Mesh* full = Primitives::Shared(name).get();
        for (const Mesh* mesh : drawn(0.0f, name)) EXPECT_EQ(mesh, full);
        std::vector<const Mesh*> small = drawn(960.0f, name);
        // Every placed object must be present, five for each name, or the index pairing below
        // would compare the wrong distances.
        ASSERT_EQ(small.size(), std::size(distances));  // near to far
        EXPECT_EQ(small.front(), full);
        for (size_t i = 1; i < small.size(); ++i) {
            if (std::string(name) == "box") {
                EXPECT_EQ(small[i], full);
                continue;
            }
            // Strictly fewer each time, so the five distances must yield five different meshes for
            // a round shape.
            EXPECT_LT(small[i]->triangleCount(), small[i - 1]->triangleCount())
                << "at " << distances[i] << " m";
            // Exact equality is intended: dropping triangles must not shrink the shape's extent,
            // even by rounding.
            EXPECT_EQ(small[i]->boundsMin(), full->boundsMin());
            EXPECT_EQ(small[i]->boundsMax(), full->boundsMax());
        }
    }
}
