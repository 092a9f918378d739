#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "digging/DestructibleBlock.h"
#include "digging/IDestructible.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

class DestructibleTrunkFaceRenderer;
class MeshCollider;
class MeshRenderer;

// A slab of diggable ground in its local XY plane, `depth` thick along local +z, made of a grid
// of square blocks. A clip recomputes the blocks under the shape with the polygon library; the
// side walls of all blocks form one edge mesh that is drawn and collided with, and the flat face
// is one quad whose dug areas the mask hides.
class DestructibleTrunk : public Component, public IDestructible {
public:
    MaterialRef faceMaterial;
    Ref<MeshRenderer> faceMaterialMesh;
    MaterialRef edgeMaterial;
    float blockSize = 1.0f;
    std::int64_t blockSizeScaled = 0;
    int resolutionX = 10;
    int resolutionY = 10;
    float depth = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::shared_ptr<Mesh> faceMesh;
    std::shared_ptr<Mesh> edgeMesh;
    std::vector<DestructibleBlock> blocks;  // block (x, y) at x + y * resolutionX
    Ref<DestructibleTrunkFaceRenderer> renderer;
    Ref<MeshCollider> collider;
    glm::vec3 startAngle{0.0f};

    void Fields(FieldVisitor& visit) override;
    // Creation: the visuals and the full blocks, built with the trunk unrotated.
    void Awake() override;

    void Initialize();
    void ExecuteClip(const IClip& clip, ClipType clipType) override;
    void UpdateEdgeMesh();

    // The trunk's origin in the plane in which it is unrotated, by its yaw.
    glm::vec2 Origin() const;
    // Block (x, y)'s square in fixed point, in the order the blocks start with.
    ClipperLib::Path BlockSquare(int x, int y) const;
    DestructibleBlock& Block(int x, int y) { return blocks.at(static_cast<size_t>(x + y * resolutionX)); }

private:
    void CheckAuthoredValues();
};
