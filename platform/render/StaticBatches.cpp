#include "platform/render/StaticBatches.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"

StaticBatches::Key StaticBatches::KeyOf(const Candidate& c) {
    glm::vec3 centre =
        glm::vec3(c.model * glm::vec4((c.mesh->boundsMin() + c.mesh->boundsMax()) * 0.5f, 1.0f));
    auto cell = [](float v) { return static_cast<int>(std::floor(v / kCellSize)); };
    glm::vec4 colour = c.overrideColor ? c.color : glm::vec4(0.0f);
    return {c.material, c.overrideColor, colour.x,       colour.y,
            colour.z,   colour.w,        cell(centre.x), cell(centre.z)};
}

void StaticBatches::Merge(const std::vector<Member>& members, bool coarse, Mesh& into,
                          std::vector<Part>& parts) {
    parts.clear();
    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> triangles;
    for (const Member& m : members) {
        const Mesh& mesh = coarse ? *Primitives::ForScreenScale(m.mesh, 0.0f) : *m.mesh;
        auto base = static_cast<std::uint32_t>(vertices.size());
        // The same normal matrix and the same stand-ins for missing attributes as a draw of
        // the mesh on its own.
        glm::mat3 normalMatrix = glm::mat3(glm::transpose(glm::inverse(m.model)));
        const auto& v = mesh.vertices();
        const auto& n = mesh.normals();
        const auto& uv = mesh.uvs();
        const auto& c = mesh.colors();
        for (size_t i = 0; i < v.size(); ++i) {
            vertices.push_back(glm::vec3(m.model * glm::vec4(v[i], 1.0f)));
            normals.push_back(normalMatrix * (i < n.size() ? n[i] : glm::vec3(0.0f, 1.0f, 0.0f)));
            uvs.push_back(i < uv.size() ? uv[i] : glm::vec2(0.0f));
            colors.push_back(i < c.size() ? c[i] : glm::vec4(1.0f));
        }
        parts.push_back(
            {triangles.size(), mesh.triangles().size(), m.model, mesh.boundsMin(), mesh.boundsMax()});
        for (std::uint32_t t : mesh.triangles()) triangles.push_back(base + t);
    }
    into.SetVertices(std::move(vertices));
    into.SetNormals(std::move(normals));
    into.SetUVs(std::move(uvs));
    into.SetColors(std::move(colors));
    into.SetTriangles(std::move(triangles));
}

std::vector<StaticBatches::Batch> StaticBatches::Update(const std::vector<Candidate>& candidates,
                                                        std::vector<Fate>& fates) {
    fates.assign(candidates.size(), Fate::Alone);
    // Who stood still since the last frame, updated in place; renderers not seen this frame are
    // forgotten below.
    ++frame_;
    std::map<Key, std::vector<size_t>> wanted;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        auto [entry, added] = still_.try_emplace(c.renderer);
        Still& s = entry->second;
        bool seenBefore = !added && s.seen == frame_ - 1;
        bool unchanged = seenBefore && s.mesh == c.mesh && s.meshVersion == c.mesh->version() &&
                         s.material == c.material && s.model == c.model;
        s = {c.mesh, c.mesh->version(), c.material, c.model, unchanged ? s.frames + 1 : 0, frame_};
        if (c.mesh->dynamic() || c.mesh->triangleCount() > kMaxMemberTriangles) continue;
        if (s.frames >= kSettleFrames)
            wanted[KeyOf(c)].push_back(i);
        else if (s.frames > 0 || !seenBefore)
            fates[i] = Fate::Settling;
    }
    std::erase_if(still_, [this](const auto& entry) { return entry.second.seen != frame_; });

    std::map<Key, Group> groups;
    std::vector<Batch> batches;
    for (auto& [key, indices] : wanted) {
        if (indices.size() < 2) continue;
        std::vector<Member> members;
        members.reserve(indices.size());
        for (size_t i : indices) {
            const Candidate& c = candidates[i];
            members.push_back({c.renderer, c.mesh, c.mesh->version(), c.model});
            fates[i] = Fate::Batched;
        }
        Group group;
        if (auto old = groups_.find(key); old != groups_.end()) group = std::move(old->second);
        if (!group.mesh || group.members != members) {
            if (!group.mesh) group.mesh = std::make_shared<Mesh>("static batch");
            Merge(members, false, *group.mesh, group.parts);
            bool round = std::any_of(members.begin(), members.end(), [](const Member& m) {
                return Primitives::ForScreenScale(m.mesh, 0.0f) != m.mesh;
            });
            group.coarseMesh = nullptr;
            group.coarseParts.clear();
            if (round) {
                group.coarseMesh = std::make_shared<Mesh>("static batch");
                Merge(members, true, *group.coarseMesh, group.coarseParts);
            }
            group.members = std::move(members);
            ++merges_;
        }
        const Candidate& first = candidates[indices.front()];
        auto placed = groups.emplace(key, std::move(group)).first;
        Group& g = placed->second;
        batches.push_back({g.mesh.get(), first.material, first.overrideColor, first.color, &g.parts,
                           g.coarseMesh.get(), g.coarseMesh ? &g.coarseParts : nullptr});
    }
    groups_ = std::move(groups);
    return batches;
}
