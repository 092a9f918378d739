/*
 * Handles a collider entering a coin. The player's entry credits the coin, spawns the effect and
 * destroys the object, while an enemy's entry only destroys it; other tags have no effect.
 */
#include "obstacles/Collectable.h"

#include <glm/gtc/quaternion.hpp>

#include "core/ObjectType_Old.h"
#include "core/Sounds.h"
#include "obstacles/CollectableManager.h"
#include "pooling/ObjectPooler_Old.h"
#include "sound/SoundManager.h"

void Collectable::OnTriggerEnter(Collider& other) {
    // Taken already in this step by another collider; it goes at the end of the frame.
    if (gameObject()->destroyPending()) return;
    if (other.gameObject()->CompareTag("Player")) {
        CollectableManager::I()->Collect();
        CoinEffectSpawn(other);
        // Marks the coin as pending destruction, which is what the check at the top sees when a
        // second collider enters in the same step.
        Destroy(gameObject());
    } else if (other.gameObject()->CompareTag("enemy")) {
        Destroy(gameObject());
    }
}

void Collectable::CoinEffectSpawn(Collider&) {
    ObjectPooler_Old::SpawnFromPool(ObjectType_Old::CoinParticle, transform().position(),
                                    glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
    SoundManager::I()->PlaySound(Sounds::CoinPickUp, -1);
}
