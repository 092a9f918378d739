/*
 * Sets up the pieces of a digging test in a scene, lets one cut the other and measures the ground
 * that is left. MakeTrunk and MakeBrush return components on objects the scene creates; Cut builds
 * the brush at a centre and applies it to the trunk, and TrunkArea then sums the polygons held by
 * the trunk's blocks. PolygonClip can take the brush's place in ExecuteClip when a test needs
 * another outline.
 */
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "digging/DestructibleTrunk.h"
#include "digging/DestructibleTrunkFaceRenderer.h"
#include "digging/IClip.h"
#include "digging/RuntimeCircleClipper.h"
#include "digging/VectorEx.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

// A trunk of blocks as the editor would set one up, built once its fields are in.
struct TrunkSetup {
    int resolutionX = 10;
    int resolutionY = 10;
    float blockSize = 1.0f;
    float depth = 1.0f;
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    GameObject* parent = nullptr;
};

inline DestructibleTrunk* MakeTrunk(Scene& scene, const TrunkSetup& setup,
                                    const std::string& name = "Trunk") {
    GameObject* object = scene.CreateObject(name, setup.parent);
    // Inactive until the last field is set, so that activation builds the trunk from the values in
    // setup and not from the component's defaults.
    object->SetActive(false);
    object->transform().SetLocalPosition(setup.position);
    object->transform().SetLocalEulerAngles({0.0f, setup.yaw, 0.0f});
    auto* face = object->AddComponent<DestructibleTrunkFaceRenderer>();
    face->brushMaterial = std::make_shared<Material>("MaskBrush");
    auto* trunk = object->AddComponent<DestructibleTrunk>();
    trunk->faceMaterial = std::make_shared<Material>("LitMasked");
    trunk->edgeMaterial = std::make_shared<Material>("Lit");
    trunk->resolutionX = setup.resolutionX;
    trunk->resolutionY = setup.resolutionY;
    trunk->blockSize = setup.blockSize;
    trunk->depth = setup.depth;
    object->SetActive(true);
    return trunk;
}

// A brush on its own object, built at a centre without an anchor.
inline RuntimeCircleClipper* MakeBrush(Scene& scene, float diameter = 1.2f, int segments = 10) {
    GameObject* object = scene.CreateObject("Brush");
    object->SetActive(false);
    auto* brush = object->AddComponent<RuntimeCircleClipper>();
    brush->diameter = diameter;
    brush->segmentCount = segments;
    object->SetActive(true);
    return brush;
}

// The touch point and the built outline must name the same centre before ExecuteClip takes the
// brush; without the Build call it would still carry the outline of the cut before.
inline void Cut(DestructibleTrunk& trunk, RuntimeCircleClipper& brush, glm::vec2 centre,
                ClipType type = ClipType::Sub) {
    brush.currentTouchPoint = centre;
    brush.Build(centre);
    trunk.ExecuteClip(brush, type);
}

// The solid area of a block, in square world units (holes count negative).
inline double BlockArea(const DestructibleBlock& block) {
    double area = 0.0;
    for (const ClipperLib::Path& polygon : block.polygons) area += ClipperLib::Area(polygon);
    // Area works on fixed-point vertices, so its result is scaled by the square of the factor. At
    // 100000 units to one world unit, a full 1 by 1 block sums to 1e10 and comes out as 1.
    return area / (double(VectorEx::float2int64) * VectorEx::float2int64);
}

inline double TrunkArea(const DestructibleTrunk& trunk) {
    double area = 0.0;
    for (const DestructibleBlock& block : trunk.blocks) area += BlockArea(block);
    return area;
}

// A shape of any outline, for the cuts a circle cannot make.
struct PolygonClip : IClip {
    std::vector<ClipperLib::IntPoint> outline;
    Mesh mesh;
    glm::vec2 lower{0.0f}, upper{0.0f};

    explicit PolygonClip(const std::vector<glm::vec2>& points) {
        std::vector<glm::vec3> v;
        // Needs at least one point. Starting from the first one and not from zero keeps the origin
        // out of the box: points between (2, 2) and (3, 3) give a lower corner of (2, 2).
        lower = upper = points.front();
        for (glm::vec2 p : points) {
            // The outline is kept in fixed point for the polygon library, while the mesh and the
            // bounds stay in world units.
            outline.push_back(VectorEx::ToVector2i(p));
            v.push_back({p.x, p.y, 0.0f});
            lower = glm::min(lower, p);
            upper = glm::max(upper, p);
        }
        mesh.SetVertices(v);
    }
    ClipBounds GetBounds() const override { return {lower, upper}; }
    const std::vector<ClipperLib::IntPoint>& GetVertices() const override { return outline; }
    const Mesh& GetMesh() const override { return mesh; }
    // Rules out no block, wherever it lies, so the shape of the cut rests on the outline alone.
    bool CheckBlockOverlapping(glm::vec2, float) const override { return true; }
};
