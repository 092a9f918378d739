/*
 * Sets up each player of a pool with the pool's sound and mode, and loads custom players with a
 * sound for a single call. The player template comes from the registry, so a SoundManager must
 * exist before a pool is built.
 */
#include "sound/SoundPlayerPool.h"

#include "platform/core/Log.h"
#include "sound/SoundManager.h"

SoundPlayerPool::SoundPlayerPool(Sounds _poolSound, variationMode _mode, int _poolAmount, poolType _type,
                                 emptyPoolBehavior _emptyBehavior)
    : Pool(Require(SoundManager::I().get(), "SoundManager in the scene").soundPlayerPrefab(), _poolAmount,
           _type, _emptyBehavior),
      poolSound_(_poolSound),
      mode_(_mode) {}

SoundPlayerPool::SoundPlayerPool(const SoundPlayerPoolTicket& ticket)
    : Pool(ticket), poolSound_(ticket.sound), mode_(ticket.mode) {}

void SoundPlayerPool::InitializeInstance(GameObject& instance) {
    SoundPlayer& player =
        Require(instance.GetComponent<SoundPlayer>(), "SoundPlayer on the sound-player template");
    // shared_from_this needs the pool to be held by a shared_ptr, as CreateSoundPlayerPool does.
    player.Initialize(std::static_pointer_cast<SoundPlayerPool>(shared_from_this()), poolSound_);
    player.defaultVariationMode = mode_;
    instances.push_back(&instance);
}

GameObject& SoundPlayerPool::InitiateCustomPlayer(Sounds soundToApply, int ID, variationMode _mode) {
    GameObject& instance = GetInstance();
    if (poolSound_ != Sounds::_Custom) Log::Warning("poolSound of this pool is not set to _Custom");
    Require(instance.GetComponent<SoundPlayer>(), "SoundPlayer on a custom player")
        .InitOneTimeCall(soundToApply, ID, ID < 0 ? variationMode::random : _mode);
    return instance;
}

void SoundPlayerPool::SpawnFromCustomPool(Sounds soundToApply, int ID) {
    GameObject& instance = InitiateCustomPlayer(soundToApply, ID, variationMode::none);
    // OnSpawn starts the sound, so it has to follow the loading above.
    Require(instance.GetComponent<SoundPlayer>(), "SoundPlayer on a custom player").OnSpawn();
}
