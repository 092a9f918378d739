/*
 * Finds meshes that have stood still, groups them by material and colour, and merges them in world
 * space, stretch by stretch. Update drives it once per frame: it ages each candidate in still_,
 * returns last frame's answer if nothing could differ, else sorts the settled ones into groups and
 * cells and calls Build for the merged meshes it cannot keep. Build copies unchanged cells from
 * their earlier mesh and appends the rest anew. groups_ owns the merged meshes, so the raw
 * pointers in returned batches last only until a later Update drops them.
 */
#include "platform/render/StaticBatches.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"

namespace {
glm::vec3 WorldCentre(const StaticBatches::Candidate& c) {
    return glm::vec3(c.model * glm::vec4((c.mesh->boundsMin() + c.mesh->boundsMax()) * 0.5f, 1.0f));
}
}  // namespace

// Without an override the colour is zeroed, so a leftover value in color cannot split members that
// draw alike into separate groups.
StaticBatches::Key StaticBatches::KeyOf(const Candidate& c) {
    glm::vec4 colour = c.overrideColor ? c.color : glm::vec4(0.0f);
    return {c.material, c.overrideColor, colour.x, colour.y, colour.z, colour.w};
}

StaticBatches::CellKey StaticBatches::CellOf(const Candidate& c) {
    glm::vec3 centre = WorldCentre(c);
    // Rounds down rather than towards zero, so that the cells beside the origin are as wide as the
    // others: -8 gives -1 and 8 gives 0, where a plain cast would put both in 0.
    auto cell = [](float v) { return static_cast<int>(std::floor(v / kCellSize)); };
    // z comes first, so the ordered maps walk the stretches along z.
    return {cell(centre.z), cell(centre.x)};
}

bool StaticBatches::Round(const Member& member) {
    return Primitives::ForScreenScale(member.mesh, 0.0f) != member.mesh;
}

void StaticBatches::Arrays::Reserve(size_t vertexCount, size_t indexCount) {
    vertices.reserve(vertexCount);
    normals.reserve(vertexCount);
    uvs.reserve(vertexCount);
    colors.reserve(vertexCount);
    triangles.reserve(indexCount);
}

// The lists are moved from, so the arrays are spent after this.
void StaticBatches::Arrays::MoveInto(Mesh& mesh) {
    mesh.SetVertices(std::move(vertices));
    mesh.SetNormals(std::move(normals));
    mesh.SetUVs(std::move(uvs));
    mesh.SetColors(std::move(colors));
    mesh.SetTriangles(std::move(triangles));
}

StaticBatches::Span StaticBatches::Append(const std::vector<Member>& members, bool coarse, Arrays& into,
                                          std::vector<Part>& parts) {
    // The starts are taken before anything is appended; the two zero counts are filled in at the
    // end from how far the lists grew. The part count is known already, one for each member.
    Span span{into.vertices.size(), 0, into.triangles.size(), 0, parts.size(), members.size()};
    for (const Member& m : members) {
        const Mesh& mesh = coarse ? *Primitives::ForScreenScale(m.mesh, 0.0f) : *m.mesh;
        // Taken before this member's vertices go in, as its indices count from its own vertex 0:
        // with 24 vertices already there, its index 3 becomes 27.
        auto base = static_cast<std::uint32_t>(into.vertices.size());
        // The same normal matrix and the same stand-ins for missing attributes as a draw of
        // the mesh on its own.
        glm::mat3 normalMatrix = glm::mat3(glm::transpose(glm::inverse(m.model)));
        const auto& v = mesh.vertices();
        const auto& n = mesh.normals();
        const auto& uv = mesh.uvs();
        const auto& c = mesh.colors();
        for (size_t i = 0; i < v.size(); ++i) {
            into.vertices.push_back(glm::vec3(m.model * glm::vec4(v[i], 1.0f)));
            // A missing attribute still gets a value for each vertex, so the four lists stay
            // equally long and Copy can cut the same vertex range from each.
            into.normals.push_back(normalMatrix * (i < n.size() ? n[i] : glm::vec3(0.0f, 1.0f, 0.0f)));
            into.uvs.push_back(i < uv.size() ? uv[i] : glm::vec2(0.0f));
            into.colors.push_back(i < c.size() ? c[i] : glm::vec4(1.0f));
        }
        // Must come before the indices are appended, as the list's present length is where this
        // part starts.
        parts.push_back(
            {into.triangles.size(), mesh.triangles().size(), m.model, mesh.boundsMin(), mesh.boundsMax()});
        for (std::uint32_t t : mesh.triangles()) into.triangles.push_back(base + t);
    }
    span.vertexCount = into.vertices.size() - span.firstVertex;
    span.indexCount = into.triangles.size() - span.firstIndex;
    return span;
}

// Adds no vertices or indices, just an empty part for each member, so that coarse part k still
// belongs to the same member as full part k.
StaticBatches::Span StaticBatches::Placeholders(const std::vector<Member>& members, const Arrays& into,
                                                std::vector<Part>& parts) {
    Span span{into.vertices.size(), 0, into.triangles.size(), 0, parts.size(), members.size()};
    for (const Member& m : members)
        parts.push_back({into.triangles.size(), 0, m.model, m.mesh->boundsMin(), m.mesh->boundsMax()});
    return span;
}

StaticBatches::Span StaticBatches::Copy(const Mesh& from, const Span& span,
                                        const std::vector<Part>& fromParts, Arrays& into,
                                        std::vector<Part>& parts) {
    Span out{into.vertices.size(), span.vertexCount, into.triangles.size(),
             span.indexCount,      parts.size(),     span.partCount};
    const auto range = [&](const auto& source, auto& target) {
        auto begin = source.begin() + static_cast<std::ptrdiff_t>(span.firstVertex);
        target.insert(target.end(), begin, begin + static_cast<std::ptrdiff_t>(span.vertexCount));
    };
    range(from.vertices(), into.vertices);
    range(from.normals(), into.normals);
    range(from.uvs(), into.uvs);
    range(from.colors(), into.colors);
    const auto& triangles = from.triangles();
    // Indices count from the start of the whole mesh, so they shift with the vertices: index 130
    // in a span that began at vertex 100 and now begins at 40 becomes 70.
    for (size_t k = 0; k < span.indexCount; ++k)
        into.triangles.push_back(
            static_cast<std::uint32_t>(triangles[span.firstIndex + k] - span.firstVertex + out.firstVertex));
    for (size_t k = 0; k < span.partCount; ++k) {
        Part part = fromParts[span.firstPart + k];
        // Parts shift the same way, but by indices; their transform and bounds carry over as they
        // are.
        part.firstIndex = part.firstIndex - span.firstIndex + out.firstIndex;
        parts.push_back(part);
    }
    return out;
}

// Goes over the stretches first to size the lists, then to fill them, updating each cell's spans
// on the way.
std::shared_ptr<const StaticBatches::Merged> StaticBatches::Build(const std::vector<CellKey>& keys,
                                                                  std::map<CellKey, Cell>& cells,
                                                                  const std::map<CellKey, bool>& unchanged) {
    auto merged = std::make_shared<Merged>();
    merged->cells = keys;
    // Only stretches with round members take room in the coarse mesh.
    std::vector<bool> roundCells;
    for (const CellKey& key : keys) {
        const std::vector<Member>& members = cells.at(key).members;
        roundCells.push_back(std::any_of(members.begin(), members.end(), Round));
    }
    bool round = std::find(roundCells.begin(), roundCells.end(), true) != roundCells.end();
    // Room for exactly what it will hold: a merged mesh keeps its lists for as long as it lives.
    Arrays full, coarse;
    size_t vertices = 0, indices = 0, coarseVertices = 0, coarseIndices = 0;
    for (size_t k = 0; k < keys.size(); ++k)
        for (const Member& m : cells.at(keys[k]).members) {
            vertices += m.mesh->vertexCount();
            indices += m.mesh->triangles().size();
            if (!roundCells[k]) continue;
            const Mesh& stand = *Primitives::ForScreenScale(m.mesh, 0.0f);
            coarseVertices += stand.vertexCount();
            coarseIndices += stand.triangles().size();
        }
    full.Reserve(vertices, indices);
    coarse.Reserve(coarseVertices, coarseIndices);
    for (size_t k = 0; k < keys.size(); ++k) {
        const CellKey& key = keys[k];
        Cell& cell = cells.at(key);
        bool roundCell = roundCells[k];
        // A cell made new in this update has no mesh yet; an unchanged one still points to the
        // mesh its span refers to, which need not be the one its neighbours came from.
        if (unchanged.at(key) && cell.in) {
            // Its members as they were merged before: copied, not moved into the world again.
            const Merged& was = *cell.in;
            cell.span = Copy(*was.mesh, cell.span, was.parts, full, merged->parts);
            // Placeholders are made anew even for an unchanged cell, since its earlier merge may
            // have had no coarse mesh and so left coarseSpan unset.
            if (round)
                cell.coarseSpan = roundCell ? Copy(*was.coarseMesh, cell.coarseSpan, was.coarseParts, coarse,
                                                   merged->coarseParts)
                                            : Placeholders(cell.members, coarse, merged->coarseParts);
            continue;
        }
        cell.span = Append(cell.members, false, full, merged->parts);
        if (round)
            cell.coarseSpan = roundCell ? Append(cell.members, true, coarse, merged->coarseParts)
                                        : Placeholders(cell.members, coarse, merged->coarseParts);
        // Copied cells have skipped this, so the figure counts just the members whose vertices
        // were transformed.
        membersMerged_ += static_cast<long>(cell.members.size());
    }
    merged->mesh = std::make_shared<Mesh>("static batch");
    full.MoveInto(*merged->mesh);
    if (round) {
        merged->coarseMesh = std::make_shared<Mesh>("static batch");
        coarse.MoveInto(*merged->coarseMesh);
    }
    // Done after all the copying, since until then a cell must name the earlier mesh that its old
    // span belongs to.
    for (const CellKey& key : keys) cells.at(key).in = merged;
    ++merges_;
    return merged;
}

std::vector<StaticBatches::Batch> StaticBatches::Update(const std::vector<Candidate>& candidates,
                                                        std::vector<Fate>& fates) {
    fates.assign(candidates.size(), Fate::Alone);
    // Who stood still since the last frame, updated in place; renderers not seen this frame are
    // forgotten below.
    ++frame_;
    // As before when every candidate is the one of last frame in the same place, unchanged,
    // and neither starts settling nor joins now.
    bool asBefore = candidates.size() == lastRenderers_.size();
    std::vector<bool> fresh(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        auto [entry, added] = still_.try_emplace(c.renderer);
        Still& s = entry->second;
        // Missing a single frame makes a renderer count as new, and its still count starts over.
        bool seenBefore = !added && s.seen == frame_ - 1;
        // Colour is left out: a changed one sends the renderer to another group without making it
        // settle again.
        bool unchanged = seenBefore && s.mesh == c.mesh && s.meshVersion == c.mesh->version() &&
                         s.material == c.material && s.model == c.model;
        int frames = unchanged ? s.frames + 1 : 0;
        // Count 1 can turn a moved renderer from Alone to Settling, and kSettleFrames makes it
        // join, so both force the full pass; counts 2 to 9 and from 11 on alter no fate. A
        // differing number of candidates has already cleared asBefore, which keeps
        // lastRenderers_[i] in range.
        asBefore = asBefore && unchanged && lastRenderers_[i] == c.renderer && frames != 1 &&
                   frames != kSettleFrames && s.overrideColor == c.overrideColor &&
                   (!c.overrideColor || s.color == c.color);
        s = {c.mesh, c.mesh->version(), c.material, c.model, c.overrideColor, c.color, frames, frame_};
        fresh[i] = !seenBefore;
    }
    // The meshes behind these batches are still held by groups_, which this path leaves untouched.
    if (asBefore) {
        fates = lastFates_;
        return lastBatches_;
    }
    lastRenderers_.clear();
    std::map<Key, std::map<CellKey, std::vector<size_t>>> wanted;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        const Still& s = still_.at(c.renderer);
        lastRenderers_.push_back(c.renderer);
        // These stay Alone however long they stand still.
        if (c.mesh->dynamic() || c.mesh->triangleCount() > kMaxMemberTriangles) continue;
        // A renderer seen last frame that has just moved has count 0 and is not fresh, so it stays
        // Alone, while a new one is Settling.
        if (s.frames >= kSettleFrames)
            wanted[KeyOf(c)][CellOf(c)].push_back(i);
        else if (s.frames > 0 || fresh[i])
            fates[i] = Fate::Settling;
    }
    std::erase_if(still_, [this](const auto& entry) { return entry.second.seen != frame_; });

    std::map<Key, Group> groups;
    std::vector<Batch> batches;
    for (auto& [key, stretches] : wanted) {
        size_t count = 0;
        for (const auto& [cell, indices] : stretches) count += indices.size();
        // A single member would save no draw, so it stays Alone; a group this key had before goes
        // when groups_ is replaced.
        if (count < 2) continue;
        Group old;
        if (auto found = groups_.find(key); found != groups_.end()) old = std::move(found->second);
        Group group;
        std::map<CellKey, bool> unchanged;
        const Candidate* first = nullptr;
        for (const auto& [cellKey, indices] : stretches) {
            Cell cell;
            cell.members.reserve(indices.size());
            for (size_t i : indices) {
                const Candidate& c = candidates[i];
                cell.members.push_back({c.renderer, c.mesh, c.mesh->version(), c.model});
                fates[i] = Fate::Batched;
                if (!first) first = &c;
            }
            auto kept = old.cells.find(cellKey);
            // Compares renderer, mesh, version and transform in order, so a reordering counts as a
            // change too. An equal cell moves over with its mesh and spans for Build to copy from;
            // a changed one starts without them.
            bool same = kept != old.cells.end() && kept->second.members == cell.members;
            unchanged[cellKey] = same;
            group.cells.emplace(cellKey, same ? std::move(kept->second) : std::move(cell));
        }
        // Stretches in order, as many to a merged mesh as its vertices allow.
        std::vector<std::vector<CellKey>> runs;
        size_t vertices = 0;
        for (const auto& [cellKey, cell] : group.cells) {
            size_t n = 0;
            for (const Member& m : cell.members) n += m.mesh->vertexCount();
            // Opens a new run when the next stretch would pass the limit of 16384: stretches of
            // 10000, 5000 and 4000 vertices give runs of 15000 and 4000. A stretch over the limit
            // by itself is still taken whole.
            if (runs.empty() || (vertices > 0 && vertices + n > kMaxBatchVertices)) {
                runs.emplace_back();
                vertices = 0;
            }
            runs.back().push_back(cellKey);
            vertices += n;
        }
        for (const std::vector<CellKey>& keys : runs) {
            const Cell& head = group.cells.at(keys.front());
            // A mesh is kept only if it holds exactly these stretches; when one was added or
            // dropped, even the unchanged ones must be copied into a new mesh.
            bool kept =
                head.in && head.in->cells == keys &&
                std::all_of(keys.begin(), keys.end(), [&](const CellKey& k) { return unchanged.at(k); });
            std::shared_ptr<const Merged> merged = kept ? head.in : Build(keys, group.cells, unchanged);
            // Any member could supply the material and, when overridden, the colour, as the key
            // holds both.
            batches.push_back({merged->mesh.get(), first->material, first->overrideColor, first->color,
                               &merged->parts, merged->coarseMesh.get(),
                               merged->coarseMesh ? &merged->coarseParts : nullptr});
            group.merged.push_back(std::move(merged));
        }
        groups.emplace(key, std::move(group));
    }
    // Lets go of the merged meshes that no group kept, so batches from an earlier call must not be
    // used after this.
    groups_ = std::move(groups);
    lastFates_ = fates;
    lastBatches_ = batches;
    return batches;
}
