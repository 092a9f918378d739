/*
 * Turns a block's solid outlines into side walls: each outline edge becomes a quad of two
 * triangles running from the face to the given depth. The arrays are rebuilt whole on each call,
 * and empty polygons leave a block with no walls.
 */
#include "digging/DestructibleBlock.h"

#include "digging/VectorEx.h"

void DestructibleBlock::UpdateSubEdgeMesh(ClipperLib::Paths inPolygons, float depth) {
    polygons = std::move(inPolygons);
    wallDepth = depth;

    size_t total = 0;
    for (const ClipperLib::Path& polygon : polygons) total += polygon.size();
    // Each outline point needs two vertices, front and back, and six indices: a square of 4 points
    // takes 8 and 24.
    subVertices.assign(2 * total, glm::vec3(0.0f));
    subTexCoords.assign(2 * total, glm::vec2(0.0f));
    subNormals.assign(2 * total, glm::vec3(0.0f));
    subTriangles.assign(6 * total, 0);

    // v and t count the vertices and indices that earlier polygons have used.
    int v = 0;
    int t = 0;
    for (const ClipperLib::Path& polygon : polygons) {
        const int n = static_cast<int>(polygon.size());
        for (int k = 0; k < n; ++k) {
            const int d = v + 2 * k;
            glm::vec3 point = VectorEx::ToVector3f(polygon[static_cast<size_t>(k)]);
            subVertices[static_cast<size_t>(d)] = point;
            subTexCoords[static_cast<size_t>(d)] = {0.0f, 0.0f};
            subNormals[static_cast<size_t>(d)] = {0.0f, 1.0f, 0.0f};
            subVertices[static_cast<size_t>(d + 1)] = {point.x, point.y, depth};
            subTexCoords[static_cast<size_t>(d + 1)] = {0.0f, 0.1f};
            subNormals[static_cast<size_t>(d + 1)] = {0.0f, 1.0f, 0.0f};
            // The last point closes the ring back to the polygon's first.
            const int f = k == n - 1 ? v : d + 2;
            // For a lone square's last point, k = 3, d is 6, f is 0 and g is 1, giving triangles
            // 6-0-7 and 0-1-7.
            const int g = k == n - 1 ? v + 1 : d + 3;
            int* tri = &subTriangles[static_cast<size_t>(t + 6 * k)];
            tri[0] = d;
            tri[1] = f;
            tri[2] = d + 1;
            tri[3] = f;
            tri[4] = g;
            tri[5] = d + 1;
        }
        v += 2 * n;
        t += 6 * n;
    }
}
