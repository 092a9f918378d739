/*
 * Turns a collider's description into a Bullet shape in two steps. MakeKey gathers the values the
 * shape depends on, and BuildShape builds from them and stores the key on the record, where
 * UpdateMeshParts compares it with a newer one. The scale is multiplied into sizes and vertices
 * instead of being set on the Bullet shape, so a new scale means a new shape.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/BulletWorldDetail.h"

// The Bullet shape of each collider: the key that says when it must be built again, and the
// building, at the collider's scale.

using bullet_world::PathOf;

// Fields that a kind does not use keep their defaults, so changing them on the collider leaves the
// key equal. For a mesh the result also depends on the attached body, so c.body must be settled
// before the call.
ShapeKey BulletWorld::MakeKey(ColliderRecord& c, const ColliderShape& shape, const glm::vec3& scale) {
    ShapeKey key;
    key.kind = shape.kind;
    key.scale = scale;
    key.center = shape.center;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            key.size = shape.size;
            break;
        case ColliderShape::Kind::Sphere:
            key.radius = shape.radius;
            break;
        case ColliderShape::Kind::Capsule:
            key.radius = shape.radius;
            key.height = shape.height;
            key.direction = shape.direction;
            // BuildShape indexes the scale with this axis, so a bad value is replaced in the key
            // itself. The flag keeps the error to one per record, however often the key is made.
            if (key.direction < 0 || key.direction > 2) {
                if (!c.warnedDirection) {
                    Log::Error("CapsuleCollider on \"" + PathOf(*c.collider->gameObject()) +
                               "\": direction " + std::to_string(key.direction) +
                               " is not 0, 1 or 2; using 1 (y)");
                    c.warnedDirection = true;
                }
                key.direction = 1;
            }
            break;
        case ColliderShape::Kind::Mesh:
            key.center = glm::vec3(0.0f);
            key.meshVersion = shape.meshVersion;
            key.parts = shape.parts != nullptr;
            // Bullet moves only convex shapes in dynamic bodies.
            key.hull = shape.convex || (c.body && !c.body->rb->isKinematic());
            // Warns only when the body forces the hull, not when the collider asked for a convex
            // shape or has no vertices.
            if (key.hull && !shape.convex && shape.vertices && !shape.vertices->empty() && !c.warnedHull) {
                Log::Warning("MeshCollider on \"" + PathOf(*c.collider->gameObject()) +
                             "\": a dynamic body cannot carry a concave mesh; its convex hull is used");
                c.warnedHull = true;
            }
            break;
    }
    return key;
}

// The shape goes before the mesh and parts because it points into them without owning them. The
// old shape is destroyed here, so no Bullet object may still be using it.
void BulletWorld::BuildShape(ColliderRecord& c, const ColliderShape& shape, const ShapeKey& key) {
    c.shape.reset();
    c.mesh.reset();
    c.parts.reset();
    const glm::vec3 s = key.scale;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            // Bullet takes half extents: a size of (2, -4, 1) at scale 1 gives (1, 2, 0.5).
            c.shape = std::make_unique<btBoxShape>(ToBt(glm::abs(key.size) * s * 0.5f));
            break;
        case ColliderShape::Kind::Sphere:
            // A Bullet sphere cannot be stretched, so the largest scale wins: radius 0.5 at scale
            // (1, 3, 2) becomes 1.5.
            c.shape = std::make_unique<btSphereShape>(std::fabs(key.radius) * std::max({s.x, s.y, s.z}));
            break;
        case ColliderShape::Kind::Capsule: {
            int axis = key.direction;
            float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float radius = std::fabs(key.radius) * across;
            // Bullet wants the length between the cap centres. Height 2 with radius 0.5 leaves 1;
            // height 0.5 would leave -0.5 and is clamped to 0, which is a sphere.
            float cylinder = std::max(0.0f, std::fabs(key.height) * s[axis] - 2.0f * radius);
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 2)
                c.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            else
                c.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            // The shape stays null, yet the key is still stored below as valid, so an empty mesh
            // counts as built.
            if (!shape.vertices || !shape.triangles || shape.vertices->empty() || shape.triangles->size() < 3)
                break;
            const std::vector<glm::vec3>& vertices = *shape.vertices;
            const std::vector<int>& triangles = *shape.triangles;
            // The hull comes before the parts: a mesh given in parts but needing a hull becomes
            // one hull over all its vertices.
            if (key.hull) {
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds, which are then worked out once instead of
                // after each point.
                for (const glm::vec3& v : vertices) hull->addPoint(ToBt(v * s), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.0f);
                c.shape = std::move(hull);
            } else if (key.parts) {
                BuildMeshParts(c, shape, key);
            } else {
                c.mesh = std::make_unique<btTriangleMesh>(true, false);
                // Indices left over after the last full triangle are ignored: 7 indices give 2
                // triangles.
                for (size_t i = 0; i + 2 < triangles.size(); i += 3)
                    c.mesh->addTriangle(ToBt(vertices[static_cast<size_t>(triangles[i])] * s),
                                        ToBt(vertices[static_cast<size_t>(triangles[i + 1])] * s),
                                        ToBt(vertices[static_cast<size_t>(triangles[i + 2])] * s), false);
                c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true, true);
            }
            break;
        }
    }
    // RecordOfShape reads this pointer to find layers and materials during the step, so the record
    // must not move in memory while the shape lives.
    if (c.shape) c.shape->setUserPointer(&c);
    c.key = key;
    c.keyValid = true;
}
