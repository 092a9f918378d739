/*
 * Fills a pool ticket for one sound key and takes its template from the registry, so a
 * SoundManager must exist first.
 */
#include "sound/SoundPlayerPoolTicket.h"

#include "sound/SoundManager.h"

SoundPlayerPoolTicket::SoundPlayerPoolTicket(Sounds _sound, SoundPlayer::variationMode _mode, poolType _type,
                                             int _poolAmount, emptyPoolBehavior _emptyBehavior)
    : PoolTicket(_type, _poolAmount, _emptyBehavior), sound(_sound), mode(_mode) {
    objectToPool = Require(SoundManager::I().get(), "SoundManager in the scene").soundPlayerPrefab();
}
