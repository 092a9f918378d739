#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

// On every racer's root: particles where the racer's tools strike the track (for every racer)
// and their sounds (for the player only). The tool models' relays call the spawn operations.
class InteractionEffects : public Component {
public:
    bool canPlaySound = false;
    bool pickaxeEffectLock = false;

    void Start() override;
    // A lock whose routine stopped with the object would otherwise outlive it.
    void OnDisable() override { pickaxeEffectLock = false; }

    bool IsPlayer() const { return CompareTag("Player"); }

    // Bound to a tool model's onCollisionEnter.
    void ShoeEffectSpawn(Collision& other);
    void AxeEffectSpawn(Collision& other);
    void PickAxeEffectSpawn(Collision& other);
    void HammerEffectSpawn(Collision& other);
    void OarEffectSpawn(Collision& other);
    // Bound to a tool model's onTriggerEnterTransform: the splash shows at the relay.
    void OarEffectSpawnWater(Collider& other, GameObject& relay);
    void OtherEffectSpawnWater(Collider& other, GameObject& relay);

    Routine PickaxeEffectDelay(float t);

    // A racer's tool collider sits six levels below the racer's root. The owner's effects, or
    // null when that ancestor is missing or has none (such a contact counts as a bot's).
    static InteractionEffects* OfToolOwner(const GameObject& toolCollider);
    static bool IsPlayersTool(const Collider& tool);

    void Fields(FieldVisitor& visit) override {
        visit("canPlaySound", canPlaySound);
        visit("pickaxeEffectLock", pickaxeEffectLock);
    }
};
