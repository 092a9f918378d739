#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

class Material;
class Mesh;
class MeshRenderer;

// Opaque meshes that stand still, merged into one mesh in world space per material and colour,
// so that a level's hundreds of bricks, boxes and logs cost a few draws. A merged mesh holds its
// members' triangles stretch by stretch of the world (kCellSize along x and z, nearest first
// along z), in the scene's order within a stretch, with their transforms applied ahead; nothing
// else of a member changes. It bakes no colour: it is drawn with its material's values of the
// frame, so a theme changing a shared material shows at once. Members are still culled one by
// one: a batch draws its visible members' runs of triangles, and members in view next to each
// other along the track are one run.
//
// A renderer joins after standing still for kSettleFrames frames (same transform, mesh, mesh
// version and material) and leaves in the frame it moves, changes or goes. Only the stretch it
// joins or leaves is merged again; the others are copied as they were. A batch holds at most
// about kMaxBatchVertices vertices (a stretch is never split), so a change does not copy a
// whole level's worth. Meshes of many triangles stay on their own: they gain little from sharing
// a draw. The stretches of a batch that hold built-in round members are merged a second time
// with their coarsest stand-ins, for members small on screen.
class StaticBatches {
public:
    static constexpr int kSettleFrames = 10;
    static constexpr size_t kMaxMemberTriangles = 256;
    static constexpr float kCellSize = 16.0f;  // metres of world along x and z per stretch
    // While a merged mesh is built again, the old one, the new one and the new one's upload are
    // all held at once: at four times this size the heaviest level peaked 12 MB higher, and drew
    // no faster.
    static constexpr size_t kMaxBatchVertices = 1 << 14;

    // One opaque mesh renderer of the frame, as the render list found it.
    struct Candidate {
        const MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        glm::mat4 model{1.0f};
        bool overrideColor = false;
        glm::vec4 color{1.0f};  // the renderer's own colour when overrideColor
    };

    // Where a member's triangles lie in its batch's mesh, and what culls it: its own transform
    // and bounds, so that a batch hides exactly the members that would be hidden on their own.
    struct Part {
        size_t firstIndex = 0;
        size_t indexCount = 0;
        glm::mat4 model{1.0f};
        glm::vec3 boundsMin{0.0f};
        glm::vec3 boundsMax{0.0f};
    };

    // What to draw for a batch this frame.
    struct Batch {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        bool overrideColor = false;
        glm::vec4 color{1.0f};
        const std::vector<Part>* parts = nullptr;  // in the mesh's order
        // The stretches with round members again, those coarse, part for part with parts (a
        // part of no triangles: its member has no stand-in, it is drawn from mesh); null
        // without round members.
        const Mesh* coarseMesh = nullptr;
        const std::vector<Part>* coarseParts = nullptr;
    };

    // What becomes of a candidate this frame.
    enum class Fate {
        Batched,   // drawn inside one of the batches
        Settling,  // new, or still for fewer than kSettleFrames: may join a batch soon
        Alone,     // moving, or left out of every batch: on its own for now
    };

    // Takes the frame's opaque candidates (in scene order) and returns the batches; fates[i]
    // tells what becomes of candidate i.
    std::vector<Batch> Update(const std::vector<Candidate>& candidates, std::vector<Fate>& fates);

    // Merged meshes built so far, and members moved into the world for them (figures for tests
    // and benchmarks).
    long merges() const { return merges_; }
    long membersMerged() const { return membersMerged_; }

private:
    struct Still {
        const Mesh* mesh = nullptr;
        std::uint64_t meshVersion = 0;
        const Material* material = nullptr;
        glm::mat4 model{1.0f};
        bool overrideColor = false;
        glm::vec4 color{1.0f};
        int frames = 0;
        long seen = 0;  // the last frame it was a candidate in
    };
    struct Member {
        const MeshRenderer* renderer;
        const Mesh* mesh;
        std::uint64_t meshVersion;
        glm::mat4 model;
        bool operator==(const Member&) const = default;
    };
    // Material, own colour or not, and the colour.
    using Key = std::tuple<const Material*, bool, float, float, float, float>;
    // A stretch of the world: along z, then along x.
    using CellKey = std::pair<int, int>;
    // One merged mesh of a key, or both when it has round members.
    struct Merged {
        std::shared_ptr<Mesh> mesh;
        std::vector<Part> parts;
        std::shared_ptr<Mesh> coarseMesh;
        std::vector<Part> coarseParts;
        std::vector<CellKey> cells;  // the stretches it holds, in order
    };
    // Where a stretch's members lie in a merged mesh.
    struct Span {
        size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0, firstPart = 0, partCount = 0;
    };
    struct Cell {
        std::vector<Member> members;
        std::shared_ptr<const Merged> in;  // the merged meshes that hold it
        Span span, coarseSpan;             // in its mesh and, with round members, its coarse one
    };
    struct Group {
        std::map<CellKey, Cell> cells;
        std::vector<std::shared_ptr<const Merged>> merged;
    };
    // The attributes of a merged mesh while it is built.
    struct Arrays {
        std::vector<glm::vec3> vertices, normals;
        std::vector<glm::vec2> uvs;
        std::vector<glm::vec4> colors;
        std::vector<std::uint32_t> triangles;
        void Reserve(size_t vertexCount, size_t indexCount);
        void MoveInto(Mesh& mesh);
    };

    static Key KeyOf(const Candidate& candidate);
    static CellKey CellOf(const Candidate& candidate);
    static bool Round(const Member& member);
    // Appends the members moved into the world (coarse: round ones as their stand-ins).
    // Parts of no triangles, one for each member, in a coarse mesh for a stretch with no round
    // members.
    static Span Placeholders(const std::vector<Member>& members, const Arrays& into,
                             std::vector<Part>& parts);
    static Span Append(const std::vector<Member>& members, bool coarse, Arrays& into,
                       std::vector<Part>& parts);
    // Appends what a span of an earlier merged mesh holds, its parts moved along with it.
    static Span Copy(const Mesh& from, const Span& span, const std::vector<Part>& fromParts, Arrays& into,
                     std::vector<Part>& parts);
    // The merged meshes for the given stretches of a key (in order), from the stretches kept.
    std::shared_ptr<const Merged> Build(const std::vector<CellKey>& keys, std::map<CellKey, Cell>& cells,
                                        const std::map<CellKey, bool>& unchanged);

    std::unordered_map<const MeshRenderer*, Still> still_;
    std::map<Key, Group> groups_;
    // Last frame's candidates, fates and batches: a frame in which none of them changed, joined
    // or left gets the same.
    std::vector<const MeshRenderer*> lastRenderers_;
    std::vector<Fate> lastFates_;
    std::vector<Batch> lastBatches_;
    long merges_ = 0;
    long membersMerged_ = 0;
    long frame_ = 0;
};
