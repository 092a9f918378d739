/*
 * Pins down the exact results of the digging geometry: floats turned into the polygon library's
 * integer points and back, rings cut into triangles, and the test for a point inside a triangle.
 * Index lists are compared whole, so a change in the order of the triangles fails here even if the
 * same surface is covered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "digging/Triangulate.h"
#include "digging/VectorEx.h"

TEST(DigGeometryTest, FixedPointTruncatesSinglePrecisionProducts) {
    struct Case {
        glm::vec2 in;
        long long x, y;
    };
    // At 100000 units to one, -0.000005 becomes -0.5 and drops to 0, where rounding down would
    // give -1. Likewise -0.000019 becomes -1.9 and then -1, not -2.
    for (const Case& c : {Case{{-0.000005f, 1.5f}, 0, 150000}, Case{{0.123456f, 0.0f}, 12345, 0},
                          Case{{-2.5f, -0.000019f}, -250000, -1}, Case{{3.0f, 0.6f}, 300000, 60000}}) {
        ClipperLib::IntPoint p = VectorEx::ToVector2i(c.in);
        EXPECT_EQ(p.X, c.x) << c.in.x;
        EXPECT_EQ(p.Y, c.y) << c.in.y;
    }
    EXPECT_EQ(VectorEx::ToVector3f(ClipperLib::IntPoint(150000, -50000)), glm::vec3(1.5f, -0.5f, 0.0f));
    // A point a broken transform threw away stays in the polygon library's range.
    ClipperLib::IntPoint far = VectorEx::ToVector2i({std::nanf(""), -1.0e30f});
    EXPECT_EQ(far.X, 0);
    // The limit is the single-precision value nearest to -1e15, hence the cast from a float
    // literal.
    EXPECT_EQ(far.Y, static_cast<ClipperLib::cInt>(-1.0e15f));
    EXPECT_EQ(VectorEx::ToVector3f(glm::vec2(2.0f, 3.0f)), glm::vec3(2.0f, 3.0f, 0.0f));
}

TEST(DigGeometryTest, ClockwiseRingsTriangulateAndCounterClockwiseOnesDoNot) {
    std::vector<glm::vec3> square = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    EXPECT_EQ(Triangulate::Execute(square), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    std::vector<glm::vec3> reversed(square.rbegin(), square.rend());
    EXPECT_TRUE(Triangulate::Execute(reversed).empty());

    // Three collinear points along the left side: the zero turn is an ear, no point inside it.
    std::vector<glm::vec3> collinear = {{0, 0, 0}, {0, 0.5f, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    std::vector<int> t = Triangulate::Execute(collinear);
    EXPECT_EQ(t.size(), 9u);
    // Five points make three triangles. The first, 0 1 2, lies wholly on x = 0 and has no area,
    // yet it stays in the list.
    EXPECT_EQ(t, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));

    // A lone triangle comes back as given although it runs counter-clockwise, unlike the reversed
    // square above.
    EXPECT_EQ(Triangulate::Execute({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Triangulate::Execute({{0, 0, 0}, {1, 0, 0}}).empty());

    // A convex clockwise ring is the fan from its first point.
    std::vector<glm::vec3> ring;
    for (int i = 0; i < 10; ++i) {
        // Falling angles make the ring clockwise, from the bottom point in steps of 36 degrees.
        float a = glm::radians(-36.0f * static_cast<float>(i) - 90.0f);
        ring.push_back({std::cos(a), std::sin(a), 0});
    }
    std::vector<int> fan;
    for (int k = 1; k <= 8; ++k) fan.insert(fan.end(), {0, k, k + 1});
    EXPECT_EQ(Triangulate::Execute(ring), fan);
}

TEST(DigGeometryTest, PointsOnAnEdgeOrCornerAreNotInside) {
    glm::vec2 A(0, 0), B(0, 2), C(2, 0);
    EXPECT_TRUE(Triangulate::TriangleContainsPoint(A, B, C, {0.5f, 0.5f}));
    EXPECT_TRUE(Triangulate::TriangleContainsPoint(A, C, B, {0.5f, 0.5f})) << "either winding";
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, {0.0f, 1.0f}));
    // (1, 1) is the middle of the side from B to C.
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, {1.0f, 1.0f}));
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, {2.0f, 0.0f}));
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, {2.0f, 2.0f}));
}
