/*
 * Turns the contacts of feet and tools into pooled particles and sounds. Solid hits arrive as
 * collision reports and water as trigger entries, and the handlers filter them by tag. Sounds play
 * only if this object carried the Player tag at Start, while particles appear for others too. The
 * pickaxe alone has a lock against rapid repeats, and the static lookups let obstacles find the
 * owner of a tool that touched them.
 */
#include "obstacles/InteractionEffects.h"

#include <glm/gtc/quaternion.hpp>

#include "core/ObjectType_Old.h"
#include "core/Sounds.h"
#include "platform/core/Log.h"
#include "pooling/ObjectPooler_Old.h"
#include "sound/SoundManager.h"

namespace {

// Number of parent steps from a tool's collider up to the object that holds this component.
constexpr int kToolDepth = 6;
constexpr float kPickaxeLockSeconds = 0.5f;

void Spawn(ObjectType_Old type, glm::vec3 position) {
    ObjectPooler_Old::SpawnFromPool(type, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
}

void Play(Sounds key) {
    SoundManager::I()->PlaySound(key, -1);
}

// The struck point of a contact report: its first contact.
glm::vec3 ContactPointOf(const Collision& other) {
    // Needs a report with at least one contact.
    return other.GetContact(0).point;
}

// A report without an object counts as no match for any tag.
bool Struck(const Collision& other, std::string_view tag) {
    const GameObject* object = other.gameObject();
    return object && object->CompareTag(tag);
}

}  // namespace

void InteractionEffects::Start() {
    canPlaySound = CompareTag("Player");
}

// Climbs exactly kToolDepth parents and looks for the component only there, so adding or removing
// a level in the tool hierarchy makes the lookup miss. Gives null if the chain is shorter or the
// component is not on that object.
InteractionEffects* InteractionEffects::OfToolOwner(const GameObject& toolCollider) {
    const GameObject* owner = &toolCollider;
    for (int i = 0; i < kToolDepth && owner; ++i) owner = owner->parent();
    return owner ? owner->GetComponent<InteractionEffects>() : nullptr;
}

bool InteractionEffects::IsPlayersTool(const Collider& tool) {
    const InteractionEffects* owner = OfToolOwner(*tool.gameObject());
    return owner && owner->IsPlayer();
}

void InteractionEffects::ShoeEffectSpawn(Collision& other) {
    if (!Struck(other, "ground")) return;
    Spawn(ObjectType_Old::ShoeParticle, ContactPointOf(other));
    if (canPlaySound) Play(Sounds::ShoeGround);
}

// The particle depends on the ground tag, the sound does not: the player's axe on a log plays
// Axe_Wood without a particle, and on the ground it gives the particle and Axe_Default.
void InteractionEffects::AxeEffectSpawn(Collision& other) {
    if (Struck(other, "ground")) Spawn(ObjectType_Old::AxeParticle, ContactPointOf(other));
    if (canPlaySound) {
        if (Struck(other, "log")) {
            Log::Info("asd");
            Play(Sounds::Axe_Wood);
        } else {
            Play(Sounds::Axe_Default);
        }
    }
}

// A contact during the lock is dropped whole, particle and sound alike, and does not extend it:
// after a hit at 0.0 s, one at 0.3 s does nothing and one after 0.5 s counts again.
void InteractionEffects::PickAxeEffectSpawn(Collision& other) {
    if (pickaxeEffectLock) return;
    if (Struck(other, "ground")) Spawn(ObjectType_Old::PicaxeParticle, ContactPointOf(other));
    if (canPlaySound) Play(Sounds::Pickaxe);
    StartRoutine(PickaxeEffectDelay(kPickaxeLockSeconds));
}

void InteractionEffects::HammerEffectSpawn(Collision& other) {
    if (Struck(other, "ground")) Spawn(ObjectType_Old::HammerParticle, ContactPointOf(other));
    if (canPlaySound) Play(Sounds::HammerDefault);
}

void InteractionEffects::OarEffectSpawn(Collision& other) {
    if (!Struck(other, "ground")) return;
    Spawn(ObjectType_Old::OarGroundParticle, ContactPointOf(other));
    if (canPlaySound) Play(Sounds::OarGround);
}

// A trigger entry carries no contact point, so the splash appears at the relay, the object whose
// trigger was touched. The parameters match what CollisionEventsSender passes to
// onTriggerEnterTransform.
void InteractionEffects::OarEffectSpawnWater(Collider& other, GameObject& relay) {
    if (!other.CompareTag("Water")) return;
    Spawn(ObjectType_Old::OarSplashParticle, relay.transform().position());
    if (canPlaySound) Play(Sounds::OarWater);
}

void InteractionEffects::OtherEffectSpawnWater(Collider& other, GameObject& relay) {
    if (!other.CompareTag("Water")) return;
    Spawn(ObjectType_Old::OtherSplashParticle, relay.transform().position());
    if (canPlaySound) Play(Sounds::WaterSplash);
}

Routine InteractionEffects::PickaxeEffectDelay(float t) {
    // Reopened only when the routine resumes after the wait; stopping it in between would leave
    // the pickaxe without effects.
    pickaxeEffectLock = true;
    co_await WaitSeconds(t);
    pickaxeEffectLock = false;
}
