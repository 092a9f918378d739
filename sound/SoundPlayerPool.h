#pragma once

#include "core/Sounds.h"
#include "pooling/Pool.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundPlayerPoolTicket.h"

// The pool of players for one sound key; the pool keyed _Custom holds custom players, which take
// a sound and a variation per call. Its players share one last-played variation.
class SoundPlayerPool : public Pool {
public:
    using variationMode = SoundPlayer::variationMode;

    SoundPlayerPool(Sounds _poolSound, variationMode _mode, int _poolAmount = 30,
                    poolType _type = poolType::Dynamic,
                    emptyPoolBehavior _emptyBehavior = emptyPoolBehavior::Expand);
    explicit SoundPlayerPool(const SoundPlayerPoolTicket& ticket);

    Sounds poolSound() const { return poolSound_; }
    variationMode mode() const { return mode_; }
    int lastPlayedID() const { return lastPlayedID_; }

    // Takes a player (not activated yet) and loads it for one call.
    GameObject& InitiateCustomPlayer(Sounds soundToApply, int ID = -1,
                                     variationMode _mode = variationMode::none);
    // A custom player loaded with the sound plays variation ID (a random one when ID < 0) once.
    void SpawnFromCustomPool(Sounds soundToApply, int ID = -1);
    void LogLastPlayedID(int id) { lastPlayedID_ = id; }

protected:
    void InitializeInstance(GameObject& instance) override;

private:
    Sounds poolSound_;
    variationMode mode_;
    int lastPlayedID_ = 0;
};
