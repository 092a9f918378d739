/*
 * Picks a variation, copies its preset onto the audio source and plays it, then sends the player
 * back to its pool. Initialize ties a player to a pool and loads its sound; after that OnSpawn or
 * PlayForDuration starts the play together with the routine that ends it. The last played
 * variation feeds the next pick, and players that are not custom share it through their pool.
 */
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayerPool.h"

namespace {
std::string ModeName(SoundPlayer::variationMode mode) {
    std::vector<std::string> names = EnumNames<SoundPlayer::variationMode>::Get();
    size_t index = static_cast<size_t>(mode);
    return index < names.size() ? names[index] : std::to_string(static_cast<int>(mode));
}
}  // namespace

AudioSource& SoundPlayer::Source() {
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    return Require(audioSource.get(), ("audio source of sound player \"" + name() + "\"").c_str());
}

// Being const, this looks the source up without storing it; a player without a source counts as
// not looped.
bool SoundPlayer::isLooped() const {
    AudioSource* source = audioSource ? audioSource.get() : GetComponent<AudioSource>();
    return source && source->loop;
}

void SoundPlayer::Awake() {
    if (!audioSource) audioSource = GetComponent<AudioSource>();
}

void SoundPlayer::Start() {
    Ref<SoundManager> registry = SoundManager::I();
    // Without a registry subscribedTo_ stays null, and OnDestroy then has no hooks to remove.
    if (!registry) return;
    subscribedTo_ = registry;
    Ref<SoundPlayer> self(this);
    pauseToken_ = registry->PauseAll.Add([self] {
        if (self) self->Pause();
    });
    unPauseToken_ = registry->UnPauseAll.Add([self] {
        if (self) self->UnPause();
    });
    stopToken_ = registry->StopAll.Add([self] {
        if (self) self->Stop();
    });
}

void SoundPlayer::OnDestroy() {
    if (SoundManager* registry = subscribedTo_.get()) {
        registry->PauseAll.Remove(pauseToken_);
        registry->UnPauseAll.Remove(unPauseToken_);
        registry->StopAll.Remove(stopToken_);
    }
    subscribedTo_ = nullptr;
}

// Players of a keyed pool share one history, so an ordered sound goes on across them: after one
// plays variation 0, the next plays 1. Custom players carry different sounds and keep their own.
bool SoundPlayer::KeepsLastPlayedInPool() const {
    return isPooled() && !isCustomPlayer && soundPlayerPool;
}

int SoundPlayer::LastPlayedID() {
    if (KeepsLastPlayedInPool()) lastPlayedID = soundPlayerPool->lastPlayedID();
    return lastPlayedID;
}

void SoundPlayer::SetLastPlayedID(int id) {
    lastPlayedID = id;
    if (KeepsLastPlayedInPool()) soundPlayerPool->LogLastPlayedID(id);
}

void SoundPlayer::Initialize(std::shared_ptr<SoundPlayerPool> _poolToReturn, Sounds _sound) {
    Poolable::Initialize(_poolToReturn);
    soundPlayerPool = std::move(_poolToReturn);
    // Both the pool and this flag are set before ApplySound, which reads the flag when the key is
    // _Custom.
    isCustomPlayer = _sound == Sounds::_Custom;
    ApplySound(_sound);
}

// _Custom and _NoChange load nothing. On a custom player they also mark it empty, so Play returns
// at once until a real key is applied.
void SoundPlayer::ApplySound(Sounds sound) {
    isEmpty = false;
    isSingle = false;
    if (sound != Sounds::_Custom && sound != Sounds::_NoChange) {
        key_ = sound;
        soundObject = Require(SoundManager::I().get(), "SoundManager in the scene").GetSoundObject(sound);
        InitSoundObject();
    } else if (isCustomPlayer) {
        isEmpty = true;
    }
}

void SoundPlayer::InitSoundObject() {
    // A ticket authored without a sound object plays as an empty one.
    if (!soundObject) soundObject = std::make_shared<SoundObject>();
    switch (soundObject->ObjectType()) {
        case SoundObject::soundObjectType::empty:
            Log::Warning("Sound Object " + soundObject->Name + " in " + name() + "is empty");
            isEmpty = true;
            break;
        case SoundObject::soundObjectType::single:
            // Play takes variation 0 of a single sound whatever the mode, but
            // PlayForDurationRoutine loops the source only in mode none.
            if (defaultVariationMode != variationMode::none) {
                Log::Warning("Sound Object " + soundObject->Name + " in " + name() +
                             "is single and mode is set to " + ModeName(defaultVariationMode) +
                             ", changing poolMode to none");
                defaultVariationMode = variationMode::none;
            }
            isSingle = true;
            break;
        case SoundObject::soundObjectType::multiple:
            break;
    }
    variationAmount = soundObject->variationAmount();
}

void SoundPlayer::InitOneTimeCall(Sounds soundToApply, int ID, variationMode mode) {
    defaultVariationMode = mode;
    // Mode none replays the last variation, so storing the ID here is what selects it: ID 2 with
    // mode none makes Play pick 2. An ID of -1 leaves the history as it is.
    if (ID != -1) SetLastPlayedID(ID);
    ApplySound(soundToApply);
}

void SoundPlayer::Play() {
    if (isEmpty) return;
    const int n = variationAmount;
    const int last = LastPlayedID();
    int i = 0;
    if (isSingle) {
        i = 0;
    } else {
        switch (defaultVariationMode) {
            case variationMode::none:
                i = last;
                break;
            case variationMode::ordered:
                // Wraps to the start: with three variations, 2 is followed by (2 + 1) % 3 = 0.
                i = (last + 1) % n;
                break;
            case variationMode::random:
                i = Random::Range(0, n);
                break;
            case variationMode::randomNoRepeat: {
                // Draw among the n - 1 others and step over the last one, so no variation comes
                // twice in a row and each of the others is equally likely. Still one draw per
                // play, so the game's random stream moves on as before.
                int r = Random::Range(0, n - 1);
                // With four variations and 1 played last, the draws 0, 1 and 2 become 0, 2 and 3.
                i = r >= last ? r + 1 : r;
                break;
            }
        }
    }
    if (!soundObject || i < 0 || i >= soundObject->variationAmount()) {
        // A variation the sound does not have: nothing plays, so a one-shot player goes home.
        Log::Warning("Sound Object " + (soundObject ? soundObject->Name : std::string()) + " in " + name() +
                     " has no variation " + std::to_string(i));
        return;
    }
    // The preset goes onto the source before it starts, so the sound begins with its own clip,
    // volume and pitch.
    ApplySoundPreset(soundObject->clip[static_cast<size_t>(i)]);
    SetLastPlayedID(i);
    if (SoundManager* registry = SoundManager::I().get(); registry && key_ != Sounds::_Custom)
        registry->TakeVoice(key_, *this);
    Source().Play();
}

void SoundPlayer::PlayOnce() {
    if (!isPooled()) {
        Log::Warning("PlayOnce can only be used in pooled players.");
        return;
    }
    Play();
    // This runs even when Play started nothing, as with an empty sound; the routine then finds the
    // source silent and sends the player home.
    StartRoutine(ReturnAfterPlay());
}

void SoundPlayer::OnSpawn() {
    Poolable::OnSpawn();
    PlayOnce();
}

void SoundPlayer::SetLoop(bool _isLooped) {
    Source().loop = _isLooped;
}

void SoundPlayer::ApplySoundPreset(const SoundPreset& preset) {
    currentPreset = preset;
    AudioSource& source = Source();
    source.SetClip(preset.clip);
    source.volume = preset.volume;
    source.pitch = preset.pitch;
}

void SoundPlayer::Pause() {
    AudioSource& source = Source();
    // Only a sounding source is marked paused, so a later UnPause leaves silent players alone.
    if (source.isPlaying()) {
        source.Pause();
        isPaused = true;
    }
}

void SoundPlayer::UnPause() {
    if (!isPaused) return;
    Source().UnPause();
    isPaused = false;
}

void SoundPlayer::Stop() {
    AudioSource& source = Source();
    source.Stop();
    // Clearing the flag lets ReturnAfterPlay finish, because it waits for as long as the player is
    // paused.
    isPaused = false;
    // A loop set for one play must not carry over to the next use of the pooled player.
    source.loop = false;
}

void SoundPlayer::ResetPoolable() {
    Stop();
    // Puts the pool's own sound back in case another was applied during use. A custom player has
    // no fixed sound and gets one with each InitOneTimeCall.
    if (!isCustomPlayer && soundPlayerPool) ApplySound(soundPlayerPool->poolSound());
    Poolable::ResetPoolable();
}

void SoundPlayer::PlayForDuration(float totalTime, float easeInTime, float easeOutTime) {
    // Calls the base version directly, because this class's OnSpawn would also start PlayOnce and
    // its return routine.
    Poolable::OnSpawn();
    StartRoutine(
        PlayForDurationRoutine(std::max(totalTime, easeInTime + easeOutTime), easeInTime, easeOutTime));
}

Routine SoundPlayer::ReturnAfterPlay() {
    // A paused source does not report playing either, but its sound has not ended.
    co_await WaitUntil([this] { return !isPaused && !Source().isPlaying(); });
    ReturnToPool();
}

Routine SoundPlayer::PlayForDurationRoutine(float totalTime, float easeInTime, float easeOutTime) {
    float t = 0.0f;
    Play();
    // Play sets the preset's full volume, so the fade-in has to start after it to bring the volume
    // down to zero.
    StartRoutine(EaseIn(easeInTime));
    // In mode none the source itself repeats the one variation. In the other modes each clip runs
    // out and the loop below calls Play again, which picks the next variation.
    if (defaultVariationMode == variationMode::none) SetLoop(true);
    bool ending = false;
    while (t < totalTime) {
        co_await NextFrame{};
        t += Time::deltaTime();
        if (!isPaused && !Source().isPlaying()) Play();
        // The flag starts the fade-out once, on the first frame inside the closing stretch: with 5
        // s in total and a 1 s fade, when t reaches 4.
        if (!ending && t >= totalTime - easeOutTime) {
            ending = true;
            StartRoutine(EaseOut(easeOutTime));
        }
    }
    Stop();
    ReturnToPool();
}

// Scales the preset's volume by elapsed time: at 0.5 s of a 2 s fade, a volume of 0.8 gives 0.2.
// The last frame can overshoot, so the exact volume is set after the loop. A zero duration skips
// the loop, and with it the division.
Routine SoundPlayer::EaseIn(float easeDuration) {
    Source().volume = 0.0f;
    float t = 0.0f;
    while (t < easeDuration) {
        co_await NextFrame{};
        t += Time::deltaTime();
        Source().volume = currentPreset.volume * t / easeDuration;
    }
    Source().volume = currentPreset.volume;
}

// Scales by the time left: at 0.5 s of a 2 s fade, a volume of 0.8 gives 1.5 / 2 * 0.8 = 0.6. The
// closing assignment removes the negative value an overshooting last frame leaves, and a zero
// duration goes straight to silence.
Routine SoundPlayer::EaseOut(float easeDuration) {
    float t = 0.0f;
    while (t < easeDuration) {
        co_await EndOfFrame{};
        t += Time::deltaTime();
        Source().volume = (easeDuration - t) / easeDuration * currentPreset.volume;
    }
    Source().volume = 0.0f;
}
