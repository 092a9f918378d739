/*
 * Enters a configured key into the sound registry and, when the ticket is pooled, builds the key's
 * own player pool from the same settings.
 */
#include "sound/SoundObjectTicket.h"

#include "sound/SoundManager.h"
#include "sound/SoundPlayerPool.h"

int SoundObjectTicket::Use() {
    SoundManager& registry = Require(SoundManager::I().get(), "SoundManager in the scene");
    // The first ticket for a key wins; a later duplicate changes neither sound nor pool.
    if (registry.sounds.contains(key)) return -1;
    // This comes before the pool, whose players look their sound up by key.
    registry.AddKeyToDictionary(key, soundObject);
    if (!isPooled) return 0;
    CreateSoundPlayerPool();
    return 1;
}

SoundPlayerPoolTicket SoundObjectTicket::ConvertToSoundPlayerPoolTicket() const {
    return SoundPlayerPoolTicket(key, poolVariationMode, type, poolAmount, emptyBehavior);
}

std::shared_ptr<SoundPlayerPool> SoundObjectTicket::CreateSoundPlayerPool() {
    SoundManager& registry = Require(SoundManager::I().get(), "SoundManager in the scene");
    auto pool = std::make_shared<SoundPlayerPool>(ConvertToSoundPlayerPoolTicket());
    pool->authoredIn = registry.sourceFile();  // the tickets are fields of the registry
    pool->Initialize();
    registry.soundPools[key] = pool;
    return pool;
}
