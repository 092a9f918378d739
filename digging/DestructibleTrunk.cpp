/*
 * Builds a slab of ground from a grid of blocks and cuts or refills it with clip shapes. Awake
 * checks the authored values, derives the sizes and lets Initialize create the face, the edge
 * object and the full blocks; ExecuteClip relies on that grid. A clip is moved into trunk space,
 * applied to the blocks it may touch, and followed by one merge of the walls if a block changed.
 * The block polygons are the lasting state, from which the walls, the edge mesh and the collider
 * are derived, while the face shows holes through a separately drawn mask.
 */
#include "digging/DestructibleTrunk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/AuthoredBounds.h"
#include "digging/DestructibleTrunkFaceRenderer.h"
#include "digging/IClip.h"
#include "digging/VectorEx.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"

namespace {

// The grid is at most this many blocks on a side.
constexpr int kMaxResolution = 256;
// The physics layer of the walls.
constexpr int kEdgeLayer = 4;

// Truncation toward zero, held far inside int for a shape that lies far off.
int TruncToInt(float value) {
    // Converting a float beyond int's range is undefined in C++, so the value is bounded first.
    // The negated comparison also catches NaN, which ends up at the lower limit.
    constexpr float limit = 1.0e9f;
    if (!(value > -limit)) return -static_cast<int>(limit);
    if (!(value < limit)) return static_cast<int>(limit);
    return static_cast<int>(value);
}

// A yaw that Euler angles give back as 89.99998 is the 90 the trunk was set to.
bool IsYaw(float yaw, float angle) {
    return std::fabs(yaw - angle) < 1.0e-3f;
}

}  // namespace

// Only the authored values are visited; width, height and blockSizeScaled are derived from them in
// Awake.
void DestructibleTrunk::Fields(FieldVisitor& visit) {
    visit("faceMaterial", faceMaterial);
    visit("edgeMaterial", edgeMaterial);
    visit("blockSize", blockSize);
    visit("resolutionX", resolutionX);
    visit("resolutionY", resolutionY);
    visit("depth", depth);
}

// Runs before anything is sized from these values. Bad numbers are replaced, so a resolutionX of
// 300 becomes 256, while a missing material is only logged.
void DestructibleTrunk::CheckAuthoredValues() {
    resolutionX = WithinAuthoredBounds(resolutionX, 1, kMaxResolution,
                                       AuthoredAt(sourceFile(), "DestructibleTrunk.resolutionX"));
    resolutionY = WithinAuthoredBounds(resolutionY, 1, kMaxResolution,
                                       AuthoredAt(sourceFile(), "DestructibleTrunk.resolutionY"));
    // Written as negated comparisons so that NaN, which fails every comparison, is replaced too.
    if (!(blockSize > 0.0f) || !(blockSize < 1000.0f)) {
        Log::Error(AuthoredAt(sourceFile(), "DestructibleTrunk.blockSize") + ": " +
                   std::to_string(blockSize) + " is not a size from 0 to 1000; 1 is used");
        blockSize = 1.0f;
    }
    if (!std::isfinite(depth)) {
        Log::Error(AuthoredAt(sourceFile(), "DestructibleTrunk.depth") + ": not a number; 1 is used");
        depth = 1.0f;
    }
    if (!faceMaterial) Log::Error(AuthoredAt(sourceFile(), "DestructibleTrunk.faceMaterial") + ": not set");
    if (!edgeMaterial) Log::Error(AuthoredAt(sourceFile(), "DestructibleTrunk.edgeMaterial") + ": not set");
}

void DestructibleTrunk::Awake() {
    CheckAuthoredValues();
    startAngle = transform().eulerAngles();
    // The visuals are built with the trunk at identity rotation; the saved angles are put back
    // after Initialize.
    transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    width = static_cast<float>(resolutionX) * blockSize;
    height = static_cast<float>(resolutionY) * blockSize;
    // Block corners are whole multiples of this integer, so neighbouring blocks share exactly the
    // same edge coordinates. It must be set before Initialize, which calls BlockSquare.
    blockSizeScaled = static_cast<std::int64_t>(blockSize * VectorEx::float2int64);
    // Looked up before Initialize, which hands its texture to the face material. Without it the
    // walls and the collider are still cut.
    renderer = GetComponent<DestructibleTrunkFaceRenderer>();
    if (!renderer)
        Log::Error("DestructibleTrunk on \"" + name() +
                   "\": no DestructibleTrunkFaceRenderer on the same object; the face shows no holes");
    Initialize();
    transform().SetEulerAngles(startAngle);
}

// Corners run top left, bottom left, bottom right, top right, with y up. Block (2, 1) spans 2S to
// 3S in x and S to 2S in y. The order decides the winding of the wall triangles.
ClipperLib::Path DestructibleTrunk::BlockSquare(int x, int y) const {
    const std::int64_t S = blockSizeScaled;
    return {{x * S, (y + 1) * S}, {x * S, y * S}, {(x + 1) * S, y * S}, {(x + 1) * S, (y + 1) * S}};
}

void DestructibleTrunk::Initialize() {
    blocks.assign(static_cast<size_t>(resolutionX) * static_cast<size_t>(resolutionY), DestructibleBlock());

    // A copy of a built trunk (a lane copy of the road) carries copies of the visuals of the
    // original, which would show and collide with the original's ground: they make way for its own.
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        GameObject* child = gameObject()->child(i);
        if (child->name() == "FaceVisual" || child->name() == "EdgeVisual") {
            // Destruction is deferred, so the old visual is switched off at once and the child
            // list can still be walked by index.
            child->SetActive(false);
            Destroy(child);
        }
    }

    faceMesh = std::make_shared<Mesh>();
    faceMesh->SetVertices(
        {{0.0f, 0.0f, 0.0f}, {0.0f, height, 0.0f}, {width, height, 0.0f}, {width, 0.0f, 0.0f}});
    faceMesh->SetUVs({{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
    faceMesh->SetNormals(
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}});
    // Two triangles cover the face quad, sharing the edge from vertex 1 (top left) to vertex 3
    // (bottom right).
    faceMesh->SetTriangles({0, 1, 3, 3, 1, 2});
    GameObject* face = gameObject()->scene().CreateObject("FaceVisual", gameObject());
    face->transform().SetLocalPosition(glm::vec3(0.0f));
    auto* faceRenderer = face->AddComponent<MeshRenderer>();
    faceRenderer->SetMesh(faceMesh);
    faceRenderer->SetSharedMaterial(faceMaterial);
    if (renderer) faceRenderer->material()->SetTexture("_MaskTex", renderer->GetRenderTexture());
    faceMaterialMesh = faceRenderer;

    edgeMesh = std::make_shared<Mesh>();
    // The edge mesh is filled again after each clip that changes a block.
    edgeMesh->MarkDynamic();
    GameObject* edge = gameObject()->scene().CreateObject("EdgeVisual", gameObject());
    edge->transform().SetLocalPosition(glm::vec3(0.0f));
    edge->SetLayer(kEdgeLayer);
    auto* edgeRenderer = edge->AddComponent<MeshRenderer>();
    edgeRenderer->SetMesh(edgeMesh);
    edgeRenderer->SetSharedMaterial(edgeMaterial);
    collider = edge->AddComponent<MeshCollider>();

    // Each block starts as its whole square, with walls on four sides even between neighbours: the
    // default 10 by 10 grid gives 800 vertices and 2400 indices. UpdateEdgeMesh then merges them.
    for (int x = 0; x < resolutionX; ++x)
        for (int y = 0; y < resolutionY; ++y) Block(x, y).UpdateSubEdgeMesh({BlockSquare(x, y)}, depth);
    UpdateEdgeMesh();
}

// With world x 10 and local x 3, a yaw of 0 or 360 gives 10, 90 or 270 gives 13, and 180 gives 16.
// Y is the world height in each case.
glm::vec2 DestructibleTrunk::Origin() const {
    const Transform& t = transform();
    float yaw = t.eulerAngles().y;
    glm::vec3 world = t.position();
    float x = 0.0f;
    if (IsYaw(yaw, 0.0f) || IsYaw(yaw, 360.0f))
        x = world.x;
    else if (IsYaw(yaw, 90.0f) || IsYaw(yaw, 270.0f))
        x = world.x + t.localPosition().x;
    else if (IsYaw(yaw, 180.0f))
        x = world.x + 2.0f * t.localPosition().x;
    return {x, world.y};
}

void DestructibleTrunk::ExecuteClip(const IClip& clip, ClipType clipType) {
    const glm::vec2 O = Origin();
    const ClipperLib::IntPoint Oi = VectorEx::ToVector2i(O);

    const ClipBounds bounds = clip.GetBounds();
    // Finds the range of blocks under the shape's bounds. With the origin at 10, blocks of size 1
    // and bounds from 12.4 to 14.7, columns 2 to 4 are visited. A shape wholly off the grid
    // returns early, before the mask is touched.
    const int x1 = std::max(0, TruncToInt((bounds.lowerPoint.x - O.x) / blockSize));
    if (x1 > resolutionX - 1) return;
    const int y1 = std::max(0, TruncToInt((bounds.lowerPoint.y - O.y) / blockSize));
    if (y1 > resolutionY - 1) return;
    // Truncation is toward zero, so an upper edge half a block left of the grid still gives column
    // 0; the overlap test below then decides.
    const int x2 = std::min(resolutionX - 1, TruncToInt((bounds.upperPoint.x - O.x) / blockSize));
    if (x2 < 0) return;
    const int y2 = std::min(resolutionY - 1, TruncToInt((bounds.upperPoint.y - O.y) / blockSize));
    if (y2 < 0) return;

    ClipperLib::Path clipPolygon;
    clipPolygon.reserve(clip.GetVertices().size());
    // The shape's points are shifted by the fixed-point origin, because block polygons are stored
    // relative to the trunk.
    for (const ClipperLib::IntPoint& p : clip.GetVertices()) clipPolygon.emplace_back(p.X - Oi.X, p.Y - Oi.Y);

    const ClipperLib::ClipType operation =
        clipType == ClipType::Sub ? ClipperLib::ctDifference : ClipperLib::ctUnion;
    // Most cuts change no block (the brush over ground it has already dug, or beside this slab's
    // blocks): the walls and the collider are then left as they are.
    bool changed = false;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) {
            // The overlap test takes the centre with the origin added, unlike the shifted polygon:
            // column 2 of size 1 at origin 10 has its centre at 12.5.
            glm::vec2 centre = O + glm::vec2((static_cast<float>(x) + 0.5f) * blockSize,
                                             (static_cast<float>(y) + 0.5f) * blockSize);
            if (!clip.CheckBlockOverlapping(centre, blockSize)) continue;
            DestructibleBlock& block = Block(x, y);
            ClipperLib::Paths solution;
            ClipperLib::Clipper clipper;
            // The block's current polygons are the subject, so successive cuts add up. A block
            // that is dug out has none, and cutting it again gives an empty result.
            clipper.AddPaths(block.polygons, ClipperLib::ptSubject, true);
            clipper.AddPath(clipPolygon, ClipperLib::ptClip, true);
            clipper.Execute(operation, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            if (clipType == ClipType::Add) {
                // A refill never grows past the block's own square.
                ClipperLib::Clipper trim;
                // The clipper takes in its input paths here, so Execute can write its result back
                // into the same solution.
                trim.AddPaths(solution, ClipperLib::ptSubject, true);
                trim.AddPath(BlockSquare(x, y), ClipperLib::ptClip, true);
                trim.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero,
                             ClipperLib::pftNonZero);
            }
            // The comparison is exact, point by point and in order. It has to come before the
            // solution is moved into the block.
            if (!block.Differs(solution, depth)) continue;
            block.UpdateSubEdgeMesh(std::move(solution), depth);
            changed = true;
        }

    if (changed) UpdateEdgeMesh();
    // The mask is drawn even when no block changed, using the same origin and the trunk's full
    // size.
    if (renderer) renderer->DrawBrushInTrunkSpace(clip.GetMesh(), O, {width, height}, clipType);
    clipPolygon.clear();
}

// Joins the walls of the blocks into one vertex list and one index list, in grid order, and gives
// them to the edge mesh and the collider. It reads only what UpdateSubEdgeMesh stored.
void DestructibleTrunk::UpdateEdgeMesh() {
    size_t vertexTotal = 0, indexTotal = 0;
    for (const DestructibleBlock& block : blocks) {
        vertexTotal += block.subVertices.size();
        indexTotal += block.subTriangles.size();
    }
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> triangles;
    // The same indices are kept twice, as int for the collider and unsigned for the mesh.
    std::vector<int> colliderTriangles;
    std::vector<MeshColliderPart> parts;
    vertices.reserve(vertexTotal);
    uvs.reserve(vertexTotal);
    normals.reserve(vertexTotal);
    triangles.reserve(indexTotal);
    colliderTriangles.reserve(indexTotal);
    parts.reserve(blocks.size());
    for (const DestructibleBlock& block : blocks) {
        // Block indices start at 0, so they are raised by the vertices already merged: after two
        // full blocks the base is 16, and index 3 becomes 19.
        const int base = static_cast<int>(vertices.size());
        // Records where the block's indices start and how many there are. An empty block still
        // adds a part of length zero, so part numbers keep matching block numbers.
        parts.push_back({static_cast<int>(triangles.size()), static_cast<int>(block.subTriangles.size())});
        vertices.insert(vertices.end(), block.subVertices.begin(), block.subVertices.end());
        uvs.insert(uvs.end(), block.subTexCoords.begin(), block.subTexCoords.end());
        normals.insert(normals.end(), block.subNormals.begin(), block.subNormals.end());
        for (int index : block.subTriangles) {
            triangles.push_back(static_cast<std::uint32_t>(index + base));
            colliderTriangles.push_back(index + base);
        }
    }

    edgeMesh->Clear();
    // The vertices are not moved here, since the collider takes them over at the end.
    edgeMesh->SetVertices(vertices);
    edgeMesh->SetUVs(std::move(uvs));
    edgeMesh->SetNormals(std::move(normals));
    edgeMesh->SetTriangles(std::move(triangles));

    if (faceMaterialMesh) {
        faceMaterialMesh->SetSharedMaterial(faceMaterial);
        // The mask goes on after the shared material, in the same order as in Initialize.
        if (renderer) faceMaterialMesh->material()->SetTexture("_MaskTex", renderer->GetRenderTexture());
    }
    // The whole edge mesh goes to the collider; its parts, one a block, let the physics world
    // rebuild only the blocks that changed.
    if (collider) collider->SetMesh(std::move(vertices), std::move(colliderTriangles), std::move(parts));
}
