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

// Opaque meshes that stand still, merged into one mesh in world space per material, colour and
// stretch of the world, so that a level's hundreds of bricks, boxes and logs cost a few draws.
// A merged mesh holds its members' triangles in the scene's order with their transforms applied
// ahead; nothing else of a member changes. It bakes no colour: it is drawn with its material's
// values of the frame, so a theme changing a shared material shows at once. Members are still
// culled one by one: a batch draws its visible members' runs of triangles.
//
// A renderer joins after standing still for kSettleFrames frames (same transform, mesh, mesh
// version and material) and leaves in the frame it moves, changes or goes; the batch it leaves
// is merged again without it. Meshes of many triangles stay on their own: they gain little from
// sharing a draw. A batch with built-in round members is merged a second time with their
// coarsest stand-ins, for members small on screen.
class StaticBatches {
public:
    static constexpr int kSettleFrames = 10;
    static constexpr size_t kMaxMemberTriangles = 256;
    static constexpr float kCellSize = 16.0f;  // metres of world along x and z per batch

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
        // The same members with round ones coarse, part for part; null without round members.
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

    // Merged meshes built so far (a figure for tests and benchmarks).
    long merges() const { return merges_; }

private:
    struct Still {
        const Mesh* mesh = nullptr;
        std::uint64_t meshVersion = 0;
        const Material* material = nullptr;
        glm::mat4 model{1.0f};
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
    using Key = std::tuple<const Material*, bool, float, float, float, float, int, int>;
    struct Group {
        std::vector<Member> members;
        std::vector<Part> parts;
        std::shared_ptr<Mesh> mesh;
        std::vector<Part> coarseParts;
        std::shared_ptr<Mesh> coarseMesh;
    };

    static Key KeyOf(const Candidate& candidate);
    static void Merge(const std::vector<Member>& members, bool coarse, Mesh& into, std::vector<Part>& parts);

    std::unordered_map<const MeshRenderer*, Still> still_;
    std::map<Key, Group> groups_;
    long merges_ = 0;
    long frame_ = 0;
};
