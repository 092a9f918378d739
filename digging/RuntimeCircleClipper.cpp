/*
 * Turns a moving anchor into a circular clip shape, once per frame while CanCalculate is set.
 * UpdateTouch finds the centre in the trunk's unrotated frame, Build makes the outline and mesh
 * around it, and the brush then passes itself to the terrain manager as an IClip. The bounds and
 * overlap tests read currentTouchPoint, so it must be set together with the shape.
 */
#include "digging/RuntimeCircleClipper.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "core/AuthoredBounds.h"
#include "digging/DestructibleTerrainManager.h"
#include "digging/DestructibleTrunk.h"
#include "digging/Triangulate.h"
#include "digging/VectorEx.h"
#include "platform/core/Log.h"

RuntimeCircleClipper::RuntimeCircleClipper() : mesh(std::make_shared<Mesh>()) {
    mesh->MarkDynamic();
}

void RuntimeCircleClipper::Fields(FieldVisitor& visit) {
    visit("CanCalculate", CanCalculate);
    visit("clipType", clipType);
    visit("diameter", diameter);
    visit("segmentCount", segmentCount);
    visit("Anchor", Anchor);
    visit("AnchorChild", AnchorChild);
    visit("DestructibleMyTrunk", DestructibleMyTrunk);
    visit("DestructibleMyTrunks", DestructibleMyTrunks);
}

void RuntimeCircleClipper::Awake() {
    // Fewer than three points outline no area; a few hundred are far past a smooth circle.
    segmentCount = WithinAuthoredBounds(segmentCount, 3, 360,
                                        AuthoredAt(sourceFile(), "RuntimeCircleClipper.segmentCount"));
    // Written as a negated comparison so that NaN is caught too. A radius of zero would make Build
    // divide by zero for its normals.
    if (!(diameter > 0.0f) || !std::isfinite(diameter)) {
        Log::Error(AuthoredAt(sourceFile(), "RuntimeCircleClipper.diameter") + ": " +
                   std::to_string(diameter) + " is not a size above 0; 1.2 is used");
        diameter = 1.2f;
    }
}

void RuntimeCircleClipper::Update() {
    if (CanCalculate) UpdateTouch();
}

void RuntimeCircleClipper::UpdateTouch() {
    if (!Anchor || !AnchorChild || !DestructibleMyTrunk) {
        if (!warnedReferences_)
            Log::Error("RuntimeCircleClipper on \"" + name() +
                       "\": Anchor, AnchorChild and DestructibleMyTrunk must be set; the brush does not dig");
        warnedReferences_ = true;
        return;
    }
    Transform& child = AnchorChild->transform();
    // The position starts afresh from the anchor each frame; otherwise the turn below would be
    // applied to an already turned position.
    child.SetPosition(Anchor->transform().position());

    // Turned about the trunk's pivot by minus its yaw: the anchor in the unrotated trunk frame.
    const Transform& trunk = DestructibleMyTrunk->transform();
    glm::vec3 pivot = trunk.position();
    float yaw = trunk.eulerAngles().y;
    // With the pivot at (10, 0, 0), a yaw of 90 and the anchor at (10, 2, -3), the offset (0, 2,
    // -3) turns to (3, 2, 0) and the child lands at (13, 2, 0).
    glm::quat turn = glm::angleAxis(glm::radians(-yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    child.SetPositionAndRotation(pivot + turn * (child.position() - pivot), turn * child.rotation());

    glm::vec3 p = child.position();
    // Depth is dropped: the brush cuts however far it stands in front of or behind the trunk
    // plane.
    currentTouchPoint = {p.x, p.y};
    Build(currentTouchPoint);
    // The whole list is clipped with this one shape, which was placed by the frame of
    // DestructibleMyTrunk alone.
    DestructibleTerrainManager::Instance().Clip(*this, clipType, DestructibleMyTrunks);
}

void RuntimeCircleClipper::Build(glm::vec2 center) {
    const int n = segmentCount;
    const float r = radius();
    vertices.assign(static_cast<size_t>(n), ClipperLib::IntPoint());
    std::vector<glm::vec3> meshVertices(static_cast<size_t>(n));
    std::vector<glm::vec3> normals(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // From straight below the centre, clockwise.
        float angle = (-360.0f / static_cast<float>(n) * static_cast<float>(i) - 90.0f) * 0.017453292f;
        // With 10 segments, radius 0.6 and centre (0, 0), the first point is (0, -0.6) and the
        // second, at -126 degrees, about (-0.35, -0.49). Triangulate needs this clockwise order to
        // find ears.
        glm::vec2 P(center.x + r * std::cos(angle), center.y + r * std::sin(angle));
        vertices[static_cast<size_t>(i)] = VectorEx::ToVector2i(P);
        meshVertices[static_cast<size_t>(i)] = {P.x, P.y, 0.0f};
        glm::vec2 outward = (P - center) / r;
        normals[static_cast<size_t>(i)] = {outward.x, outward.y, 0.0f};
    }
    // Must come before the vertices are moved into the mesh.
    std::vector<int> triangles = Triangulate::Execute(meshVertices);
    mesh->Clear();
    mesh->SetVertices(std::move(meshVertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::vector<std::uint32_t>(triangles.begin(), triangles.end()));
}

ClipBounds RuntimeCircleClipper::GetBounds() const {
    const float r = radius();
    return {currentTouchPoint - glm::vec2(r, r), currentTouchPoint + glm::vec2(r, r)};
}

bool RuntimeCircleClipper::CheckBlockOverlapping(glm::vec2 p, float size) const {
    const float r = radius();
    // Compares boxes, so a block near the circle's diagonal can pass untouched: with radius 0.6,
    // size 1 and both distances 1.0, each sum is -0.1. Boxes that merely share an edge do not
    // count.
    return std::fabs(currentTouchPoint.x - p.x) - r - size * 0.5f < 0.0f &&
           std::fabs(currentTouchPoint.y - p.y) - r - size * 0.5f < 0.0f;
}
