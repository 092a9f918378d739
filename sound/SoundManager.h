#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/Sounds.h"
#include "platform/resources/ObjectTemplate.h"
#include "pooling/PoolTypes.h"
#include "sound/PauseEvent.h"
#include "sound/SoundObject.h"
#include "sound/SoundObjectTicket.h"
#include "sound/SoundPlayer.h"

class SoundPlayerPool;

// The sound registry: maps every key to its sound object and, for pooled keys, to a pool of
// players of its own; other plays go to a shared pool of custom players. Also the music and
// effects mute switches of the HUD.
class SoundManager : public Singleton<SoundManager> {
public:
    using Sounds = ::Sounds;
    using SoundObjectTicket = ::SoundObjectTicket;
    using PauseEvent = ::PauseEvent;

    // Mixer groups are named by the mixer's group names; every group lives on the main mixer.
    std::string mainMixer;
    std::string musicGroup;
    std::string sfxGroup;
    PauseEvent PauseAll;
    PauseEvent UnPauseAll;
    PauseEvent StopAll;
    TemplateRef defaultSoundPlayer;
    std::map<Sounds, SoundObjectRef> sounds;
    std::map<Sounds, std::shared_ptr<SoundPlayerPool>> soundPools;
    std::shared_ptr<SoundPlayerPool> customPlayerPool;
    poolType customPlayerPoolType = poolType::Static;
    int customPlayerPoolAmount = 30;
    SoundObjectRef _emptySoundObject = std::make_shared<SoundObject>();
    bool isMusicOn = true;
    bool isSfxOn = true;
    std::vector<SoundObjectTicket> soundObjectTickets;

    const TemplateRef& soundPlayerPrefab() const { return soundPlayerPrefab_; }

    void Awake() override;
    void OnDestroy() override;

    // Called once by the pool module when the scene starts.
    void Initialize();
    void AddKeyToDictionary(Sounds key, SoundObjectRef soundObject) { sounds[key] = std::move(soundObject); }

    SoundObjectRef GetSoundObject(Sounds soundKey);

    void PlaySound(Sounds key, int ID = -1);
    // At most this many players sound one key at once; a further play sends the oldest home.
    static constexpr size_t kVoicesPerKey = 4;
    // Called by a player as it starts a sound of `key`.
    void TakeVoice(Sounds key, SoundPlayer& player);
    void PlayFromCustomPool(Sounds key, int ID = -1);
    GameObject* PlayLooped(Sounds key, int ID = -1);
    void PlayForDuration(Sounds key, float playDuration, float easeInDuration = 0.0f,
                         float easeOutDuration = 0.0f, int ID = -1,
                         SoundPlayer::variationMode mode = SoundPlayer::variationMode::none);

    void ToggleMuteMusic();
    void ToggleMuteSFX();

    // The enumerator's name ("HammerWall"), the number for a value without one.
    static std::string KeyName(Sounds key);

    void Fields(FieldVisitor& visit) override {
        visit("mainMixer", mainMixer);
        visit("musicGroup", musicGroup);
        visit("sfxGroup", sfxGroup);
        visit("defaultSoundPlayer", defaultSoundPlayer);
        visit("customPlayerPoolType", customPlayerPoolType);
        visit("customPlayerPoolAmount", customPlayerPoolAmount);
        visit("_emptySoundObject", _emptySoundObject);
        visit("soundObjectTickets", soundObjectTickets);
    }

private:
    void UseSoundObjectTickets();
    void CreateCustomPlayerPool();
    SoundPlayerPool& CustomPlayers();
    static void SetVolume(const char* parameter, float decibels);

    TemplateRef soundPlayerPrefab_;
    // The players sounding each key, oldest first.
    std::map<Sounds, std::deque<Ref<SoundPlayer>>> voices_;
};
