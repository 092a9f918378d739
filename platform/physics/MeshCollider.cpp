/*
 * Checks triangle meshes, stores them and hands them out as a ColliderShape. A mesh arrives either
 * through the visited fields, to be checked in Awake, or through SetMesh, which checks before it
 * stores anything. Both ways raise version_ and then call SettingsChanged; shape() passes pointers
 * to the lists held here, not copies.
 */
#include "platform/physics/MeshCollider.h"

#include <stdexcept>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {

// Empty when the lists make whole triangles of valid vertex indices, else what is wrong.
std::string MeshProblem(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles) {
    // 7 indices leave 7 % 3 = 1 over and are refused; an empty list passes this and the loop
    // below, so an empty mesh counts as valid.
    if (triangles.size() % 3 != 0)
        return "triangles has " + std::to_string(triangles.size()) + " indices, not a multiple of 3";
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return "triangles[" + std::to_string(i) + "] = " + std::to_string(triangles[i]) +
                   " is not one of the " + std::to_string(vertices.size()) + " vertices";
    return {};
}

// Empty when the parts follow each other from index 0 to the end in whole triangles.
std::string PartsProblem(const std::vector<MeshColliderPart>& parts, size_t indices) {
    // The index where the coming part has to start. For 12 indices, parts (0, 6) and (6, 6) move
    // it from 0 to 6 to 12 and pass; (0, 6) and (9, 3) fail at part 1, since 9 is not 6.
    size_t next = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const MeshColliderPart& part = parts[i];
        if (part.start < 0 || part.count < 0 || part.count % 3 != 0 ||
            static_cast<size_t>(part.start) != next)
            return "part " + std::to_string(i) + " (" + std::to_string(part.start) + ", " +
                   std::to_string(part.count) + ") does not follow index " + std::to_string(next) +
                   " in whole triangles";
        next += static_cast<size_t>(part.count);
    }
    // Catches parts that stop short or run past the end. An empty parts list passes only with an
    // empty triangle list.
    if (next != indices)
        return "the parts cover " + std::to_string(next) + " of the " + std::to_string(indices) + " indices";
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
    visit("convex", convex_);
    visit("vertices", vertices_);
    visit("triangles", triangles_);
}

void MeshCollider::Awake() {
    // Authored lists are checked once; a broken mesh collides with nothing rather than crash.
    std::string problem = MeshProblem(vertices_, triangles_);
    // Bad lists stay stored, but shape() withholds them while this is false.
    valid_ = problem.empty();
    if (!valid_)
        Log::Error("MeshCollider on \"" + PathOf(*gameObject()) + "\": " + problem +
                   "; the mesh is left empty");
    ++version_;
    SettingsChanged();
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
    std::string problem = MeshProblem(vertices, triangles);
    // Thrown before a member changes, so the previous mesh stays in use.
    if (!problem.empty())
        throw std::invalid_argument("MeshCollider on \"" + PathOf(*gameObject()) + "\": " + problem);
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    // Old parts describe ranges of the old triangle list and must not be paired with the new one.
    parts_.clear();
    valid_ = true;
    ++version_;
    SettingsChanged();
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles,
                           std::vector<MeshColliderPart> parts) {
    std::string problem = MeshProblem(vertices, triangles);
    if (problem.empty()) problem = PartsProblem(parts, triangles.size());
    if (!problem.empty())
        throw std::invalid_argument("MeshCollider on \"" + PathOf(*gameObject()) + "\": " + problem);
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    parts_ = std::move(parts);
    valid_ = true;
    ++version_;
    SettingsChanged();
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    if (valid_) {
        s.vertices = &vertices_;
        s.triangles = &triangles_;
        if (buildByParts_ && !parts_.empty() && !convex_) s.parts = &parts_;
    }
    // The list pointers stay the same when SetMesh replaces the contents, so this number is what
    // shows that the mesh changed.
    s.meshVersion = version_;
    s.convex = convex_;
    return s;
}
