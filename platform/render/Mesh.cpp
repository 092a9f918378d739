/*
 * Holds mesh geometry, validates it, and loads it from JSON or finds it among the primitives. Each
 * setter replaces a whole array and calls Changed(), and Problem() compares version() with the
 * version it last checked to decide whether to validate again. FromJson fills a mesh through those
 * setters, rejects it if Problem() reports anything, and computes normals when none were given.
 * Find tries primitives before asset files, and the codec stores a mesh by its name, which for a
 * loaded asset is its resource path.
 */
#include "platform/render/Mesh.h"

#include <map>

#include "platform/render/Primitives.h"
#include "platform/resources/Resources.h"

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    // Bounds depend on vertices alone, so they are refreshed here and in Clear, and the getters
    // can return stored values.
    UpdateBounds();
    Changed();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    normals_ = std::move(normals);
    Changed();
}

void Mesh::SetUVs(std::vector<glm::vec2> uvs) {
    uvs_ = std::move(uvs);
    Changed();
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
    colors_ = std::move(colors);
    Changed();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    triangles_ = std::move(triangles);
    Changed();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    triangles_.clear();
    UpdateBounds();
    Changed();
}

// Sums the face normals at each vertex and then normalizes. The cross product's length is twice
// the triangle's area, so larger faces pull a shared normal further their way.
void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(vertices_.size(), glm::vec3(0.0f));
    // The t + 2 test leaves out an incomplete last triangle, and the check below skips indices
    // past the vertices, so this can run on a mesh that has not passed Problem().
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        std::uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
        // Clockwise front faces: (b - a) x (c - a) points out of the front.
        glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        float length = glm::length(n);
        // A vertex used by no triangle, or whose faces cancel out, gets an upward normal instead
        // of a division by zero.
        n = length > 1e-12f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    SetNormals(std::move(normals));
}

glm::vec3 Mesh::boundsMin() const {
    return min_;
}
glm::vec3 Mesh::boundsMax() const {
    return max_;
}

void Mesh::UpdateBounds() {
    if (vertices_.empty()) {
        min_ = max_ = glm::vec3(0.0f);
        return;
    }
    // Seeded from a real vertex: starting at zero would stretch the box to the origin for a mesh
    // lying elsewhere.
    min_ = max_ = vertices_.front();
    for (const glm::vec3& v : vertices_) {
        min_ = glm::min(min_, v);
        max_ = glm::max(max_, v);
    }
}

const std::string& Mesh::Problem() const {
    // Validation walks the whole index list, so its answer is kept until the version changes.
    if (checkedVersion_ != version()) {
        problem_ = FindProblem();
        checkedVersion_ = version();
    }
    return problem_;
}

// Returns the first problem found, or an empty string. Normals, uvs and colours may be absent, but
// if present they need one entry per vertex. With 3 vertices, index 3 is already out of range.
std::string Mesh::FindProblem() const {
    size_t n = vertices_.size();
    if (triangles_.size() % 3 != 0)
        return "the triangle list has " + std::to_string(triangles_.size()) + " indices, not a multiple of 3";
    if (!normals_.empty() && normals_.size() != n)
        return std::to_string(normals_.size()) + " normals for " + std::to_string(n) + " vertices";
    if (!uvs_.empty() && uvs_.size() != n)
        return std::to_string(uvs_.size()) + " uvs for " + std::to_string(n) + " vertices";
    if (!colors_.empty() && colors_.size() != n)
        return std::to_string(colors_.size()) + " colours for " + std::to_string(n) + " vertices";
    for (size_t i = 0; i < triangles_.size(); ++i)
        if (triangles_[i] >= n)
            return "triangle index " + std::to_string(i) + " is " + std::to_string(triangles_[i]) +
                   ", past the " + std::to_string(n) + " vertices";
    return {};
}

namespace {
// Reads a list of N-number lists into vectors. A missing key gives an empty result, which leaves
// optional arrays unset; an item of the wrong length is an error naming its position.
template <class V, int N>
std::vector<V> ReadVectors(const nlohmann::json& json, const char* key, const std::string& where) {
    std::vector<V> values;
    // Must come before the lookup: operator[] on a const json object requires the key to exist.
    if (!json.contains(key)) return values;
    const nlohmann::json& list = json[key];
    std::string field = where + ": " + key;
    if (!list.is_array()) throw LoadError(field + ": expected a list");
    values.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& item = list[i];
        if (!item.is_array() || item.size() != N)
            throw LoadError(field + "[" + std::to_string(i) + "]: expected a list of " + std::to_string(N) +
                            " numbers");
        V v{};
        for (int k = 0; k < N; ++k) {
            if (!item[k].is_number())
                throw LoadError(field + "[" + std::to_string(i) + "]: expected a list of " +
                                std::to_string(N) + " numbers");
            v[k] = item[k].get<float>();
        }
        values.push_back(v);
    }
    return values;
}
}  // namespace

Mesh Mesh::FromJson(const nlohmann::json& json, const std::string& where) {
    if (!json.is_object())
        throw LoadError(where + ": expected a mesh object {\"vertices\": ..., \"triangles\": ...}");
    Mesh mesh;
    mesh.SetVertices(ReadVectors<glm::vec3, 3>(json, "vertices", where));
    mesh.SetNormals(ReadVectors<glm::vec3, 3>(json, "normals", where));
    mesh.SetUVs(ReadVectors<glm::vec2, 2>(json, "uvs", where));
    mesh.SetColors(ReadVectors<glm::vec4, 4>(json, "colors", where));
    std::vector<std::uint32_t> triangles;
    if (json.contains("triangles")) {
        const nlohmann::json& list = json["triangles"];
        if (!list.is_array()) throw LoadError(where + ": triangles: expected a list of vertex indices");
        for (size_t i = 0; i < list.size(); ++i) {
            // Negative numbers are refused before the cast, which would turn -1 into 4294967295.
            if (!list[i].is_number_integer() || list[i].get<long long>() < 0)
                throw LoadError(where + ": triangles[" + std::to_string(i) + "]: expected a vertex index");
            triangles.push_back(static_cast<std::uint32_t>(list[i].get<long long>()));
        }
    }
    mesh.SetTriangles(std::move(triangles));
    // Checked once all arrays are in place, since their lengths are compared with each other, and
    // before normals are computed from the triangles.
    if (std::string problem = mesh.Problem(); !problem.empty()) throw LoadError(where + ": " + problem);
    if (mesh.normals().empty()) mesh.RecalculateNormals();
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Load(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const Mesh>> cache;
    std::string file = Resources::FilePath(path).string();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    auto mesh = std::make_shared<Mesh>(FromJson(Resources::LoadJson(path), file));
    // Named by resource path, not by file, so that what the codec writes can be passed to Find
    // again.
    mesh->SetName(path);
    cache[file] = mesh;
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Find(const std::string& nameOrPath) {
    // Primitives win: an asset whose path equals a primitive's name is not reached through here.
    if (auto primitive = Primitives::Shared(nameOrPath)) return primitive;
    return Load(nameOrPath);
}

namespace {
// The name may have been meant either way, so the error says that no primitive matched and why
// loading failed.
MeshRef FindForField(const std::string& name) {
    try {
        return Mesh::Find(name);
    } catch (const LoadError& e) {
        throw FieldError("\"" + name + "\" is no primitive, and as a mesh asset: " + e.what());
    }
}
}  // namespace

void Codec<MeshRef>::Read(const nlohmann::json& j, MeshRef& v, FieldReadContext&) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string())
        ThrowFieldError(
            "a primitive name (box, sphere, capsule, cylinder, wedge, plane, quad) or a mesh path", j);
    const std::string name = j.get<std::string>();
    // An empty name means no mesh, the same as null.
    v = name.empty() ? nullptr : FindForField(name);
}

void Codec<MeshRef>::Copy(MeshRef& copy, const MeshRef& original, FieldCopyContext& context) {
    // A mesh without a name (one built at run time) is not written, so the copy has none.
    if (!original || original->name().empty()) {
        copy = nullptr;
        return;
    }
    copy = context.SameAsset<const Mesh>(original, [&original] { return FindForField(original->name()); });
}

void Codec<MeshRef>::Write(nlohmann::json& j, const MeshRef& v, FieldWriteContext&) {
    if (v && !v->name().empty())
        j = v->name();
    else
        j = nullptr;
}
