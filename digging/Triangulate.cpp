/*
 * Cuts a clockwise outline into triangles by walking three neighbouring corners a, b, c around the
 * ring. When no remaining corner lies inside abc, the triangle is stored and b is removed. A
 * clockwise square gives 0, 1, 2 and then 0, 2, 3.
 */
#include "digging/Triangulate.h"

bool Triangulate::TriangleContainsPoint(glm::vec2 A, glm::vec2 B, glm::vec2 C, glm::vec2 P) {
    // Each value tells on which side of one edge P lies; equal signs mean inside for either
    // winding.
    float d1 = (A.x - C.x) * (P.y - C.y) - (A.y - C.y) * (P.x - C.x);
    float d2 = (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
    float d3 = (C.x - B.x) * (P.y - B.y) - (C.y - B.y) * (P.x - B.x);
    return (d1 > 0.0f && d2 > 0.0f && d3 > 0.0f) || (d1 < 0.0f && d2 < 0.0f && d3 < 0.0f);
}

std::vector<int> Triangulate::Execute(const std::vector<glm::vec3>& vertices) {
    const int n = static_cast<int>(vertices.size());
    if (n == 3) return {0, 1, 2};
    if (n < 3) return {};

    std::vector<int> result;
    std::vector<bool> removed(static_cast<size_t>(n), false);
    int a = 0, b = 1, c = 2;
    // Corners still in the ring; at 3 the triangle just stored is the last.
    int r = n;
    auto at = [&](int i) { return glm::vec2(vertices[static_cast<size_t>(i)]); };
    // The cap ends the walk on a ring that runs out of ears; the triangles found so far are
    // returned.
    for (int step = 0; step < 3 * n + 1; ++step) {
        glm::vec2 A = at(a), B = at(b), C = at(c);
        float t = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
        if (t > 0.0f) {
            a = b;  // a left turn: no ear at b
        } else {
            bool inside = false;
            for (int p = 0; p < n && !inside; ++p)
                if (p != a && p != b && p != c && !removed[static_cast<size_t>(p)])
                    inside = TriangleContainsPoint(A, B, C, at(p));
            if (inside) {
                a = b;
            } else {
                result.insert(result.end(), {a, b, c});
                if (r == 3) return result;
                removed[static_cast<size_t>(b)] = true;
                --r;
            }
        }
        // After a cut a stays put, so the next triangle starts at the same corner.
        b = c;
        for (int k = 0; k < n; ++k) {
            c = (c + 1) % n;
            if (!removed[static_cast<size_t>(c)]) break;
        }
    }
    return result;
}
