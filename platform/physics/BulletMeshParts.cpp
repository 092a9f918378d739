#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/BulletWorld.h"
#include "platform/physics/BulletWorldDetail.h"

// A mesh collider given in parts is built as a compound of one small triangle shape per part.
// When its mesh is set again, each part's triangle corners are compared with those it was built
// from and only the changed parts are built again; the compound stays the same object, so the
// world keeps its pairs and only the child pairs of the compound are found again in the next step.

namespace {

// The triangles of one part, tested one by one against a query's box: a part holds a few dozen,
// and building a tree over so few would cost more than every query it saves (the compound's own
// tree already picks the parts near a body). Bullet leaves FAST_CONCAVE_MESH_PROXYTYPE to shapes
// outside its own set and treats it as any concave shape: contacts, ray and sweep tests go
// through processAllTriangles.
class PartShape : public btConcaveShape {
public:
    PartShape(const std::vector<glm::vec3>& corners, const glm::vec3& scale) {
        m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
        triangles_.reserve(static_cast<int>(corners.size()));
        min_ = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        max_ = -min_;
        for (const glm::vec3& corner : corners) {
            btVector3 v = ToBt(corner * scale);
            triangles_.push_back(v);
            min_.setMin(v);
            max_.setMax(v);
        }
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override {
        for (int i = 0; i + 2 < triangles_.size(); i += 3) {
            btVector3 tri[3] = {triangles_[i], triangles_[i + 1], triangles_[i + 2]};
            btVector3 lo = tri[0], hi = tri[0];
            lo.setMin(tri[1]);
            lo.setMin(tri[2]);
            hi.setMax(tri[1]);
            hi.setMax(tri[2]);
            if (TestAabbAgainstAabb2(lo, hi, aabbMin, aabbMax)) callback->processTriangle(tri, 0, i / 3);
        }
    }
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
        btVector3 margin(getMargin(), getMargin(), getMargin());
        btTransformAabb(min_ - margin, max_ + margin, 0.0f, t, aabbMin, aabbMax);
    }
    // The scale is built into the corners.
    void setLocalScaling(const btVector3&) override {}
    const btVector3& getLocalScaling() const override { return unit_; }
    void calculateLocalInertia(btScalar, btVector3& inertia) const override {
        inertia.setValue(0.0f, 0.0f, 0.0f);
    }
    const char* getName() const override { return "MeshColliderPart"; }

private:
    btAlignedObjectArray<btVector3> triangles_;
    btVector3 min_, max_;
    btVector3 unit_{1.0f, 1.0f, 1.0f};
};

}  // namespace

struct MeshParts {
    struct Piece {
        std::vector<glm::vec3> corners;    // three a triangle, as the part gave them
        std::unique_ptr<PartShape> shape;  // null for a part without triangles
        int child = -1;                    // in the compound
    };
    std::vector<Piece> pieces;
    std::vector<int> pieceOfChild;
};

void MeshPartsDeleter::operator()(MeshParts* parts) const {
    delete parts;
}

namespace {

void Corners(const ColliderShape& shape, const MeshColliderPart& part, std::vector<glm::vec3>& out) {
    const std::vector<glm::vec3>& vertices = *shape.vertices;
    const std::vector<int>& triangles = *shape.triangles;
    out.resize(static_cast<size_t>(part.count));
    for (int i = 0; i < part.count; ++i)
        out[static_cast<size_t>(i)] =
            vertices[static_cast<size_t>(triangles[static_cast<size_t>(part.start + i)])];
}

bool SameCorners(const ColliderShape& shape, const MeshColliderPart& part,
                 const std::vector<glm::vec3>& corners) {
    if (corners.size() != static_cast<size_t>(part.count)) return false;
    const std::vector<glm::vec3>& vertices = *shape.vertices;
    const std::vector<int>& triangles = *shape.triangles;
    for (int i = 0; i < part.count; ++i) {
        const glm::vec3& v = vertices[static_cast<size_t>(triangles[static_cast<size_t>(part.start + i)])];
        if (std::memcmp(&v, &corners[static_cast<size_t>(i)], sizeof(glm::vec3)) != 0) return false;
    }
    return true;
}

void BuildPiece(MeshParts::Piece& piece, ColliderRecord& c, const glm::vec3& scale) {
    piece.shape.reset();
    if (piece.corners.size() < 3) return;
    piece.shape = std::make_unique<PartShape>(piece.corners, scale);
    piece.shape->setUserPointer(&c);
}

void AddChild(MeshParts& parts, btCompoundShape& compound, int index) {
    MeshParts::Piece& piece = parts.pieces[static_cast<size_t>(index)];
    if (!piece.shape) return;
    btTransform identity;
    identity.setIdentity();
    piece.child = compound.getNumChildShapes();
    compound.addChildShape(identity, piece.shape.get());
    parts.pieceOfChild.push_back(index);
}

// Bullet moves the last child into the freed place.
void RemoveChild(MeshParts& parts, btCompoundShape& compound, int index) {
    MeshParts::Piece& piece = parts.pieces[static_cast<size_t>(index)];
    if (piece.child < 0) return;
    int last = compound.getNumChildShapes() - 1;
    compound.removeChildShapeByIndex(piece.child);
    int moved = parts.pieceOfChild[static_cast<size_t>(last)];
    parts.pieceOfChild[static_cast<size_t>(piece.child)] = moved;
    parts.pieces[static_cast<size_t>(moved)].child = piece.child;
    parts.pieceOfChild.pop_back();
    piece.child = -1;
}

}  // namespace

void BulletWorld::BuildMeshParts(ColliderRecord& c, const ColliderShape& shape, const ShapeKey& key) {
    auto parts = std::unique_ptr<MeshParts, MeshPartsDeleter>(new MeshParts());
    parts->pieces.resize(shape.parts->size());
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shape.parts->size()));
    for (size_t i = 0; i < shape.parts->size(); ++i) {
        MeshParts::Piece& piece = parts->pieces[i];
        Corners(shape, (*shape.parts)[i], piece.corners);
        BuildPiece(piece, c, key.scale);
        AddChild(*parts, *compound, static_cast<int>(i));
    }
    // A mesh whose parts all are empty collides with nothing, like an empty mesh.
    if (compound->getNumChildShapes() == 0) return;
    c.parts = std::move(parts);
    c.shape = std::move(compound);
}

bool BulletWorld::UpdateMeshParts(ColliderRecord& c, const ColliderShape& shape, const ShapeKey& key) {
    if (!c.parts || !c.shape || !c.objectInWorld || !shape.parts || !c.keyValid) return false;
    ShapeKey same = key;
    same.meshVersion = c.key.meshVersion;
    if (!(same == c.key)) return false;
    MeshParts& parts = *c.parts;
    if (shape.parts->size() != parts.pieces.size()) return false;

    std::vector<int> changed;
    int children = c.shape ? static_cast<btCompoundShape*>(c.shape.get())->getNumChildShapes() : 0;
    for (size_t i = 0; i < parts.pieces.size(); ++i) {
        const MeshColliderPart& part = (*shape.parts)[i];
        MeshParts::Piece& piece = parts.pieces[i];
        if (SameCorners(shape, part, piece.corners)) continue;
        bool had = piece.corners.size() >= 3;
        bool has = part.count >= 3;
        children += (has ? 1 : 0) - (had ? 1 : 0);
        changed.push_back(static_cast<int>(i));
    }
    if (children == 0) return false;  // nothing left: built again as an empty shape
    if (changed.empty()) {
        c.key = key;
        return true;
    }

    auto& compound = static_cast<btCompoundShape&>(*c.shape);
    btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
    btVector3 oldMin = proxy->m_aabbMin, oldMax = proxy->m_aabbMax;
    for (int i : changed) {
        MeshParts::Piece& piece = parts.pieces[static_cast<size_t>(i)];
        // Out of the compound before its tree is freed.
        RemoveChild(parts, compound, i);
        Corners(shape, (*shape.parts)[static_cast<size_t>(i)], piece.corners);
        BuildPiece(piece, c, key.scale);
        AddChild(parts, compound, i);
    }
    compound.recalculateLocalAabb();
    world_->updateSingleAabb(c.object.get());
    // Bodies resting against what was dug away would sleep on in the air.
    btVector3 min = oldMin, max = oldMax;
    min.setMin(proxy->m_aabbMin);
    max.setMax(proxy->m_aabbMax);
    WakeBodiesNear(min, max);
    c.key = key;
    return true;
}
