#pragma once

#include "core/Sounds.h"
#include "pooling/PoolTicket.h"
#include "sound/SoundPlayer.h"

// A pool ticket for one sound key, over the registry's sound-player template.
struct SoundPlayerPoolTicket : PoolTicket {
    Sounds sound = Sounds::_Custom;
    SoundPlayer::variationMode mode = SoundPlayer::variationMode::none;

    SoundPlayerPoolTicket(Sounds _sound, SoundPlayer::variationMode _mode, poolType _type, int _poolAmount,
                          emptyPoolBehavior _emptyBehavior);
};
