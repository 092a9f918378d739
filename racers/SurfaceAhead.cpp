#include "racers/SurfaceAhead.h"

#include <algorithm>
#include <string>

#include "core/ToolIndex.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "racers/CharacterBehaviour.h"

namespace {
// How far below its way ahead an airborne racer looks for the surface it will land on.
constexpr float kFallSearch = 30.0f;

std::optional<int> ToolForTag(const std::string& tag) {
    if (tag == "log") return ToolIndex::Axe;
    if (tag == "wall" || tag == "Brick") return ToolIndex::Hammer;
    if (tag == "climb") return ToolIndex::Pickaxe;
    if (tag == "Water") return ToolIndex::Oar;
    if (tag == "ground" || tag == "Tranbolin") return ToolIndex::Shoes;
    return std::nullopt;
}

// A racer's own body, its tools, and every other racer are not track.
bool IsRacerPart(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<CharacterBehaviour>()) return true;
    return false;
}

// Pieces that physics has freed (a split log, fallen bricks) no longer stand in the way.
bool IsLoose(const Collider& collider) {
    const Rigidbody* body = collider.attachedRigidbody();
    return body && !body->isKinematic();
}
}  // namespace

std::optional<int> SurfaceAhead::ToolForSurface(const GameObject& surface) {
    std::optional<int> own = ToolForTag(surface.tag());
    // The top of a climbing wall is run on.
    if (own == ToolIndex::Shoes) return own;
    const GameObject* parent = surface.parent();
    const GameObject* grandparent = parent ? parent->parent() : nullptr;
    // A wall meant to be climbed, not broken (its bricks under the wall under "climb").
    for (const GameObject* o : {parent, grandparent})
        if (o && o->CompareTag("climb")) return ToolIndex::Pickaxe;
    if (own) return own;
    for (const GameObject* o : {parent, grandparent})
        if (o)
            if (std::optional<int> inherited = ToolForTag(o->tag())) return inherited;
    return std::nullopt;
}

std::optional<int> SurfaceAhead::ToolAhead(const CharacterBehaviour& racer) const {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return std::nullopt;
    PhysicsWorld& world = PhysicsWorld::Of(*engine);
    // The probes change nothing, so they share one walk of the colliders.
    PhysicsWorld::QueryBatch probes(world);
    glm::vec3 origin = racer.transform().position() + glm::vec3(0.0f, probeHeight, 0.0f);
    float speed = racer.mainRb ? std::max(0.0f, racer.mainRb->velocity().z) : 0.0f;
    float reach = std::max(lookAheadDistance, speed * lookAheadTime);
    float step = std::max(0.1f, sampleSpacing);
    bool ground = false;
    for (float ahead = 0.0f; ahead <= reach + 1e-4f; ahead += step) {
        for (const Ref<Collider>& collider : world.OverlapSphere(origin + glm::vec3(0.0f, 0.0f, ahead),
                                                                 probeRadius, kAllLayers, true, false)) {
            if (!collider || IsLoose(*collider) || IsRacerPart(*collider->gameObject())) continue;
            const GameObject& object = *collider->gameObject();
            // A trigger is track only by its own tag or as part of a climbing wall (its push
            // volume): coins, fail volumes and fixed-tool volumes inherit nothing.
            std::optional<int> tool = ToolForSurface(object);
            if (collider->isTrigger() && !ToolForTag(object.tag()) && tool != ToolIndex::Pickaxe) continue;
            if (!tool) continue;
            if (*tool != ToolIndex::Shoes) return tool;  // the nearest obstacle decides
            ground = true;
        }
    }
    if (ground) return ToolIndex::Shoes;
    // Nothing in reach: in the air (thrown by a trampoline or over a wall). What lies below the
    // way ahead is where it comes down.
    for (float ahead = step; ahead <= reach + 1e-4f; ahead += step) {
        RaycastHit hit;
        if (!world.Raycast(origin + glm::vec3(0.0f, 0.0f, ahead), glm::vec3(0.0f, -1.0f, 0.0f), kFallSearch,
                           kAllLayers, &hit))
            continue;
        if (!hit.collider || IsLoose(*hit.collider) || IsRacerPart(*hit.collider->gameObject())) continue;
        if (std::optional<int> tool = ToolForSurface(*hit.collider->gameObject())) return tool;
    }
    return std::nullopt;
}
