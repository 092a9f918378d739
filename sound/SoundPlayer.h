#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Sounds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Routine.h"
#include "pooling/Poolable.h"
#include "sound/PauseEvent.h"
#include "sound/SoundObject.h"
#include "sound/SoundPreset.h"

class SoundManager;
class SoundPlayerPool;

// A pooled player of one registry sound through its own audio source: picks a variation by its
// mode, applies the variation's clip, volume and pitch, plays it and goes home when it has ended.
class SoundPlayer : public Poolable {
public:
    enum class variationMode { none = 0, ordered = 1, random = 2, randomNoRepeat = 3 };

    Ref<AudioSource> audioSource;
    bool isMusic = false;
    SoundObjectRef soundObject;
    SoundPreset currentPreset;
    int variationAmount = 0;
    bool isEmpty = false;
    bool isSingle = false;
    bool isPaused = false;
    variationMode defaultVariationMode = variationMode::none;
    std::shared_ptr<SoundPlayerPool> soundPlayerPool;
    bool isCustomPlayer = false;
    int lastPlayedID = 0;

    bool isLooped() const;
    void SetIsLooped(bool looped) { SetLoop(looped); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize(std::shared_ptr<SoundPlayerPool> _poolToReturn, Sounds _sound);
    void ApplySound(Sounds sound);
    void InitOneTimeCall(Sounds soundToApply = Sounds::_NoChange, int ID = -1,
                         variationMode mode = variationMode::random);
    void Play();
    void PlayOnce();
    void OnSpawn() override;
    void SetLoop(bool _isLooped);
    void ApplySoundPreset(const SoundPreset& preset);
    void Pause();
    void UnPause();
    void Stop();
    // Plays with a linear fade-in and fade-out for at least easeInTime + easeOutTime seconds.
    void PlayForDuration(float totalTime, float easeInTime, float easeOutTime);
    // The key of the sound loaded last; _Custom while none has been.
    Sounds key() const { return key_; }

    void Fields(FieldVisitor& visit) override {
        visit("audioSource", audioSource);
        visit("isMusic", isMusic);
        visit("defaultVariationMode", defaultVariationMode);
    }

protected:
    void ResetPoolable() override;

private:
    int LastPlayedID();
    void SetLastPlayedID(int id);
    bool KeepsLastPlayedInPool() const;
    void InitSoundObject();
    AudioSource& Source();

    Routine ReturnAfterPlay();
    Routine PlayForDurationRoutine(float totalTime, float easeInTime, float easeOutTime);
    Routine EaseIn(float easeDuration);
    Routine EaseOut(float easeDuration);

    // The registry whose broadcast hooks this player listens to, and its three subscriptions.
    Ref<SoundManager> subscribedTo_;
    Sounds key_ = Sounds::_Custom;
    PauseEvent::Token pauseToken_ = 0, unPauseToken_ = 0, stopToken_ = 0;
};

template <>
struct EnumNames<SoundPlayer::variationMode> {
    static std::vector<std::string> Get() { return {"none", "ordered", "random", "randomNoRepeat"}; }
};
