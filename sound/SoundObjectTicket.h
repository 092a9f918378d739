#pragma once

#include <memory>

#include "core/Sounds.h"
#include "pooling/PoolTypes.h"
#include "sound/SoundObject.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundPlayerPoolTicket.h"

class SoundPlayerPool;

// One configured key of the sound registry: its sound object and, when pooled, its pool's shape.
struct SoundObjectTicket {
    Sounds key = Sounds::_Custom;
    SoundObjectRef soundObject;
    SoundPlayer::variationMode poolVariationMode = SoundPlayer::variationMode::none;
    bool isPooled = false;
    poolType type = poolType::Dynamic;
    int poolAmount = 20;
    emptyPoolBehavior emptyBehavior = emptyPoolBehavior::Expand;

    // Registers the key with the registry: -1 when the key is taken already, 0 when added
    // without a pool, 1 when added with a pool of its own.
    int Use();
    SoundPlayerPoolTicket ConvertToSoundPlayerPoolTicket() const;
    std::shared_ptr<SoundPlayerPool> CreateSoundPlayerPool();

    void Fields(FieldVisitor& visit) {
        visit("key", key);
        visit("soundObject", soundObject);
        visit("poolVariationMode", poolVariationMode);
        visit("isPooled", isPooled);
        visit("type", type);
        visit("poolAmount", poolAmount);
        visit("emptyBehavior", emptyBehavior);
    }
};
