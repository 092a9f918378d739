#include "platform/physics/MeshCollider.h"

#include <stdexcept>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {

// Empty when the lists make whole triangles of valid vertex indices, else what is wrong.
std::string MeshProblem(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles) {
    if (triangles.size() % 3 != 0)
        return "triangles has " + std::to_string(triangles.size()) + " indices, not a multiple of 3";
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return "triangles[" + std::to_string(i) + "] = " + std::to_string(triangles[i]) +
                   " is not one of the " + std::to_string(vertices.size()) + " vertices";
    return {};
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

}  // namespace

void MeshCollider::Fields(FieldVisitor& visit) {
    Collider::Fields(visit);
    visit("convex", convex);
    visit("vertices", vertices_);
    visit("triangles", triangles_);
}

void MeshCollider::Awake() {
    // Authored lists are checked once; a broken mesh collides with nothing rather than crash.
    std::string problem = MeshProblem(vertices_, triangles_);
    valid_ = problem.empty();
    if (!valid_)
        Log::Error("MeshCollider on \"" + PathOf(*gameObject()) + "\": " + problem +
                   "; the mesh is left empty");
    ++version_;
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
    std::string problem = MeshProblem(vertices, triangles);
    if (!problem.empty())
        throw std::invalid_argument("MeshCollider on \"" + PathOf(*gameObject()) + "\": " + problem);
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    valid_ = true;
    ++version_;
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    if (valid_) {
        s.vertices = &vertices_;
        s.triangles = &triangles_;
    }
    s.meshVersion = version_;
    s.convex = convex;
    return s;
}
