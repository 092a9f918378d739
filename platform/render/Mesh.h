#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/render/RenderResource.h"

// Triangles with per-vertex normals, texture coordinates and optional colours. Front faces wind
// clockwise seen from the front (with the normal pointing at the viewer), in the world's
// left-handed axes (+x right, +y up, +z forward).
//
// Every setter marks the mesh changed and the renderer uploads it again before its next draw. A
// mesh marked dynamic is expected to change often (the dig edges): its device buffers are
// updated in place.
class Mesh : public RenderResource {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    // The primitive name or resource path it came from; empty for meshes built at run time.
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<glm::vec2>& uvs() const { return uvs_; }
    const std::vector<glm::vec4>& colors() const { return colors_; }
    const std::vector<std::uint32_t>& triangles() const { return triangles_; }
    size_t vertexCount() const { return vertices_.size(); }
    size_t triangleCount() const { return triangles_.size() / 3; }

    void SetVertices(std::vector<glm::vec3> vertices);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUVs(std::vector<glm::vec2> uvs);
    void SetColors(std::vector<glm::vec4> colors);
    void SetTriangles(std::vector<std::uint32_t> triangles);
    void Clear();

    // Smooth normals from the triangles (area weighted), for meshes built without them.
    void RecalculateNormals();
    // Axis-aligned bounds of the vertices in the mesh's own space (zero for an empty mesh).
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

    void MarkDynamic() { dynamic_ = true; }
    bool dynamic() const { return dynamic_; }

    // Why the mesh cannot be drawn (a triangle index past the vertices, attribute lists of the
    // wrong length, a triangle list that is not a multiple of three), or empty when it can.
    const std::string& Problem() const;

    // A mesh asset: {"vertices": [[x, y, z], ...], "triangles": [...], "normals": [...], "uvs": [...]}
    // under Resources, cached by path. Normals are computed when absent. Throws LoadError naming
    // the file and the field.
    static std::shared_ptr<const Mesh> Load(const std::string& path);
    // A primitive by name ("box", "sphere"...) or else a mesh asset by path.
    static std::shared_ptr<const Mesh> Find(const std::string& nameOrPath);
    static Mesh FromJson(const nlohmann::json& json, const std::string& where);

private:
    void UpdateBounds();
    std::string FindProblem() const;

    std::string name_;
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uvs_;
    std::vector<glm::vec4> colors_;
    std::vector<std::uint32_t> triangles_;
    glm::vec3 min_{0.0f};
    glm::vec3 max_{0.0f};
    bool dynamic_ = false;
    // Problem() of the version last checked: every frame asks, few meshes change.
    mutable std::uint64_t checkedVersion_ = 0;
    mutable std::string problem_;
};

using MeshRef = std::shared_ptr<const Mesh>;

// A mesh field is authored as a primitive name or a mesh asset path.
template <>
struct Codec<MeshRef> {
    static std::string Name() { return "mesh"; }
    static void Read(const nlohmann::json& j, MeshRef& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const MeshRef& v, FieldWriteContext& context);
    static void Copy(MeshRef& copy, const MeshRef& original, FieldCopyContext& context);
};
