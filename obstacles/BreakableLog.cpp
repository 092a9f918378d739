/*
 * Reacts to tools that enter a log's trigger: an axe releases the pieces and pushes them apart, a
 * hammer starts a bounce in size. The traits given by the derived kind choose the sound, mass,
 * force and solidity. Start has to run before a hammer can act, because it records the resting
 * scale and opens canScale, the lock that keeps bounces from overlapping.
 */
#include "obstacles/BreakableLog.h"

#include <glm/gtc/quaternion.hpp>

#include "core/ObjectType_Old.h"
#include "core/Sounds.h"
#include "obstacles/InteractionEffects.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"
#include "pooling/ObjectPooler_Old.h"
#include "session/LevelManager.h"
#include "sound/SoundManager.h"

namespace {
constexpr float kExplosionRadius = 10.0f;
constexpr float kExplosionUpwards = 1.0f;
constexpr float kBounceScale = 1.15f;
constexpr float kBounceHalf = 0.4f;
}  // namespace

void BreakableLog::Start() {
    StartScale = transform().localScale();
    canScale = true;
}

void BreakableLog::SetIsKinematicWithGetComponents() {
    glm::vec3 centre = transform().position();
    for (const Ref<Rigidbody>& part : _parts) {
        // The piece must stop being kinematic first, since a kinematic body does not respond to
        // forces.
        part->SetKinematic(false);
        part->AddExplosionForce(traits_.explosionForce, centre, kExplosionRadius, kExplosionUpwards,
                                ForceMode::Force);
        if (traits_.piecesBecomeSolid)
            for (Collider* box : part->gameObject()->GetComponents<Collider>()) box->SetTrigger(false);
    }
}

void BreakableLog::OnTriggerEnter(Collider& other) {
    if (traits_.guardBroken && broken()) return;
    if (other.CompareTag("Axe")) AxeSplit(other);
    if (other.CompareTag("hammer")) HammerBounce();
}

// Repeats the release on every stay report of an axe, so the force is applied again while the axe
// remains inside; guardBroken does not hold this back.
void BreakableLog::OnTriggerStay(Collider& other) {
    if (other.CompareTag("Axe")) SetIsKinematicWithGetComponents();
}

void BreakableLog::AxeSplit(Collider& axe) {
    // The tag alone does not tell whose axe it is, so the owner is looked up; another racer's axe
    // splits the log without this sound.
    if (traits_.playsAxeWood && InteractionEffects::IsPlayersTool(axe))
        SoundManager::I()->PlaySound(Sounds::Axe_Wood, -1);
    if (traits_.splitMass > 0.0f)
        Require(GetComponent<Rigidbody>(), "Rigidbody of the log").SetMass(traits_.splitMass);
    ObjectPooler_Old::SpawnFromPool(ObjectType_Old::LogParticle, transform().position(),
                                    glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
    SetIsKinematicWithGetComponents();
    transform().SetParent(&LevelManager::_currentLevel->transform(), true);
    SetBroken();
}

void BreakableLog::HammerBounce() {
    if (!canScale) return;
    canScale = false;
    Ref<BreakableLog> self = this;
    // Grows to 1.15 times StartScale, then shrinks back, each over 0.4. The lock opens only after
    // both halves, so a hammer entering in between is ignored. Both callbacks test self because
    // the log may be gone by the time a tween completes.
    bounce_ = Tweens::Scale(transform(), StartScale * kBounceScale, kBounceHalf).OnComplete([self] {
        if (!self) return;
        self->bounce_ = Tweens::Scale(self->transform(), self->StartScale, kBounceHalf).OnComplete([self] {
            if (self) self->canScale = true;
        });
    });
}
