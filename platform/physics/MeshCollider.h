#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

// A triangle mesh in the object's own space. A plain mesh collider is for static ground and
// kinematic bodies; on a dynamic body, or with `convex` set, the world uses the convex hull of the
// vertices instead. An empty mesh collides with nothing.
class MeshCollider : public Collider {
public:
    bool convex = false;

    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;

    // Replaces the mesh; the world rebuilds the collider before its next step or query.
    // Throws std::invalid_argument when the triangle list is not whole triangles of valid indices.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

    void Awake() override;

private:
    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
    std::uint64_t version_ = 1;
    bool valid_ = true;
};
