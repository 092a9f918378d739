#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <polyclipping/clipper.hpp>
#include <vector>

#include "core/ClipType.h"
#include "digging/IClip.h"
#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

class DestructibleTrunk;

// The dig brush: a circle that follows its anchor and, on every frame while it is on, cuts
// itself out of its trunks (or fills itself back in with Add).
class RuntimeCircleClipper : public Component, public IClip {
public:
    bool CanCalculate = false;
    ClipType clipType = ClipType::Sub;
    float diameter = 1.2f;
    int segmentCount = 10;
    glm::vec2 currentTouchPoint{0.0f};
    std::vector<ClipperLib::IntPoint> vertices;
    std::shared_ptr<Mesh> mesh;
    Ref<GameObject> Anchor;
    Ref<GameObject> AnchorChild;
    Ref<DestructibleTrunk> DestructibleMyTrunk;
    std::vector<Ref<DestructibleTrunk>> DestructibleMyTrunks;

    RuntimeCircleClipper();

    float radius() const { return diameter * 0.5f; }

    void Fields(FieldVisitor& visit) override;
    void Awake() override;
    void Update() override;

    // One frame of the brush: the anchor into the trunk frame, the circle there, the clip.
    void UpdateTouch();
    void Build(glm::vec2 center);

    ClipBounds GetBounds() const override;
    const std::vector<ClipperLib::IntPoint>& GetVertices() const override { return vertices; }
    const Mesh& GetMesh() const override { return *mesh; }
    bool CheckBlockOverlapping(glm::vec2 p, float size) const override;

private:
    bool warnedReferences_ = false;
};
