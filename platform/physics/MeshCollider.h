#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

// A triangle mesh in the object's own space. A plain mesh collider is for static ground and
// kinematic bodies; on a dynamic body, or with `convex` set, the world uses the convex hull of the
// vertices instead. An empty mesh collides with nothing.
//
// A mesh given in parts (the blocks of dug ground) is built as one collision piece per part.
// When the whole mesh is set again, as the dig does every frame, the world compares each part
// with what it built and rebuilds only the pieces whose triangles changed, before its next step:
// a body meets the new walls in that step.
class MeshCollider : public Collider {
public:
    bool convex() const { return convex_; }
    void SetConvex(bool convex) { Change(convex_, convex); }
    // Off: the parts are ignored and every change rebuilds the whole mesh as one piece.
    bool buildByParts() const { return buildByParts_; }
    void SetBuildByParts(bool byParts) { Change(buildByParts_, byParts); }

    void Fields(FieldVisitor& visit) override;
    ColliderShape shape() const override;

    // Replaces the mesh; the world rebuilds the collider before its next step or query.
    // Throws std::invalid_argument when the triangle list is not whole triangles of valid indices.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
    // The same, in parts that follow each other and cover the triangle list, each whole
    // triangles; throws std::invalid_argument when they do not.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles,
                 std::vector<MeshColliderPart> parts);
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    const std::vector<MeshColliderPart>& parts() const { return parts_; }

    void Awake() override;

private:
    bool convex_ = false;
    bool buildByParts_ = true;
    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
    std::vector<MeshColliderPart> parts_;
    std::uint64_t version_ = 1;
    bool valid_ = true;
};
