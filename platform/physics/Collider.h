#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

class Rigidbody;
struct ColliderRecord;

// A stretch of a mesh collider's triangle list that changes as a unit (one block of dug ground):
// `count` indices from `start`.
struct MeshColliderPart {
    int start = 0;
    int count = 0;
    bool operator==(const MeshColliderPart&) const = default;
};

// What a collider looks like to the physics world, in the collider object's own space before
// its scale is applied.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};                              // box
    float radius = 0.5f;                               // sphere, capsule
    float height = 2.0f;                               // capsule, caps included
    int direction = 1;                                 // capsule axis: 0 = x, 1 = y, 2 = z
    const std::vector<glm::vec3>* vertices = nullptr;  // mesh
    const std::vector<int>* triangles = nullptr;       // mesh, three indices a triangle
    std::uint64_t meshVersion = 0;
    bool convex = false;
    // Mesh: the parts its triangles come in, in order, or null for one whole mesh.
    const std::vector<MeshColliderPart>* parts = nullptr;
};

// Base of the collider components. A collider belongs to the nearest Rigidbody on its object or
// an ancestor (all colliders of one body form one compound shape and move with it); without one
// it is static and follows its Transform. Its tag and layer are its object's. The object's world
// scale (lossyScale) applies to the shape.
//
// A trigger collider is not solid: it reports enter, stay and exit of the colliders overlapping
// it. A collider leaves the physics world when it is disabled or its object is deactivated or
// destroyed, and its contacts end with exit events.
//
// Its settings are set through setters, which tell the world: it looks at a collider again only
// when a setting, its Transform (or an ancestor's) or its object's layer changed.
class Collider : public Component {
public:
    ~Collider() override;

    void Fields(FieldVisitor& visit) override;

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The shape as the world builds it.
    virtual ColliderShape shape() const = 0;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) { Change(isTrigger_, trigger); }
    // Surface response, combined with the other collider's by averaging.
    float friction() const { return friction_; }
    void SetFriction(float friction) { Change(friction_, friction); }
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness) { Change(bounciness_, bounciness); }
    // Opt-in for a trigger: its overlaps with solid colliders are also reported as a contact, to
    // the components of the trigger's own object only: OnCollisionEnter (with the overlap's
    // contact points, deepest first) when the overlap begins and OnCollisionExit when it ends,
    // beside the usual trigger events. Tool models use it to mark where they strike. Solid
    // colliders, and triggers without it, are not affected.
    bool reportContacts() const { return reportContacts_; }
    void SetReportContacts(bool report) { Change(reportContacts_, report); }
    // Opt-in for a trigger: it does not meet the bodies beneath its own object (the pieces of a
    // log stack or a brick wall inside the obstacle's own volume): no enter, stay or exit between
    // them, which spares the world a pair for every piece. Whether a body is beneath is decided
    // when the two first overlap.
    bool ignoresOwnPieces() const { return ignoresOwnPieces_; }
    void SetIgnoresOwnPieces(bool ignore) { Change(ignoresOwnPieces_, ignore); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Tells the world that the shape or a setting changed.
    void SettingsChanged();
    template <class T>
    void Change(T& setting, const T& value) {
        setting = value;
        SettingsChanged();
    }

private:
    friend class PhysicsWorld;
    friend class BulletWorld;
    friend class ContactEvents;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    bool reportContacts_ = false;
    bool ignoresOwnPieces_ = false;
    ColliderRecord* record_ = nullptr;  // while the collider is in a world
};
