/*
 * Plays sounds by key and switches music and effects on and off. Initialize uses the tickets and
 * makes the custom player pool, so it has to run before a sound is played through that pool.
 * PlaySound prefers a key's own pool when the ID is negative; other plays, the looped and the
 * timed ones included, take a player from the custom pool. Each mute switch changes its flag, the
 * mixer volume and the button image together.
 */
#include "sound/SoundManager.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "pooling/ObjectPoolModule.h"
#include "session/UIManager.h"
#include "sound/SoundPlayerPool.h"

// Used for log text, so it must cope with bad keys: a value past the last name is written as its
// number, and a negative one turns into a huge index and takes the same path.
std::string SoundManager::KeyName(Sounds key) {
    std::vector<std::string> names = EnumNames<Sounds>::Get();
    size_t index = static_cast<size_t>(key);
    return index < names.size() ? names[index] : std::to_string(static_cast<int>(key));
}

void SoundManager::Awake() {
    Ref<UIManager> ui = UIManager::Instance();
    if (!ui) return;
    ui->SetMusicImage(true);
    ui->SetSfxImage(true);
    // The buttons may outlive this component, so the listeners hold a Ref and test it on each
    // click instead of capturing this.
    Ref<SoundManager> self(this);
    if (ui->musicButton)
        ui->musicButton->onClick.AddListener([self] {
            if (self) self->ToggleMuteMusic();
        });
    if (ui->sfxButton)
        ui->sfxButton->onClick.AddListener([self] {
            if (self) self->ToggleMuteSFX();
        });
}

void SoundManager::OnDestroy() {
    if (Ref<ObjectPoolModule> pools = ObjectPoolModule::I()) pools->DestroyAllPools();
}

void SoundManager::Initialize() {
    soundPlayerPrefab_ = defaultSoundPlayer;
    UseSoundObjectTickets();
    CreateCustomPlayerPool();
}

void SoundManager::UseSoundObjectTickets() {
    int added = 0, pools = 0, failed = 0;
    for (SoundObjectTicket& ticket : soundObjectTickets) {
        // Negative means the key was already taken, zero that only the sound was added, positive
        // that a pool was made as well. Results of 1, 0 and -1 give two added, one pool and one
        // failed.
        int r = ticket.Use();
        if (r < 0) {
            failed += 1;
            Log::Warning("multiple SoundObject tickets use the same key: " + KeyName(ticket.key));
            continue;
        }
        added += 1;
        Log::Info("SoundObject added for key: " + KeyName(ticket.key));
        if (r > 0) {
            pools += 1;
            Log::Info("Pool created and added for key: " + KeyName(ticket.key));
        }
    }
    Log::Info("Total sound keys added: " + std::to_string(added));
    Log::Info("Total sound pools created: " + std::to_string(pools));
    Log::Info("Total sound tickets failed: " + std::to_string(failed));
}

void SoundManager::CreateCustomPlayerPool() {
    customPlayerPool = std::make_shared<SoundPlayerPool>(Sounds::_Custom, SoundPlayer::variationMode::none,
                                                         customPlayerPoolAmount, customPlayerPoolType,
                                                         emptyPoolBehavior::Expand);
    customPlayerPool->authoredIn = sourceFile();
    customPlayerPool->Initialize();
}

// The custom plays fetch the pool through here, so one that comes before Initialize throws an
// error naming this object instead of following a null pointer.
SoundPlayerPool& SoundManager::CustomPlayers() {
    if (!customPlayerPool)
        throw MissingReference("SoundManager \"" + name() +
                               "\": the custom player pool is made when the pools start");
    return *customPlayerPool;
}

SoundObjectRef SoundManager::GetSoundObject(Sounds soundKey) {
    if (auto found = sounds.find(soundKey); found != sounds.end()) return found->second;
    Log::Warning("SoundObject with key: '" + KeyName(soundKey) + "' cannot be found.");
    // Unknown keys share one empty object, made on first need, so the caller gets an object and
    // not null.
    if (!_emptySoundObject) _emptySoundObject = std::make_shared<SoundObject>();
    return _emptySoundObject;
}

void SoundManager::PlaySound(Sounds key, int ID) {
    // An ID of zero or more skips the key's own pool, because Spawn takes no ID. A negative ID
    // without such a pool falls through to the custom pool.
    if (ID < 0) {
        if (auto pool = soundPools.find(key); pool != soundPools.end()) {
            pool->second->Spawn();
            return;
        }
    }
    if (sounds.contains(key)) {
        PlayFromCustomPool(key, ID);
        return;
    }
    Log::Warning("Key: " + KeyName(key) + " given to PlaySound is not related to any soundObject.");
}

void SoundManager::TakeVoice(Sounds key, SoundPlayer& player) {
    std::deque<Ref<SoundPlayer>>& voices = voices_[key];
    // Players that have ended, been reloaded with another sound or are starting again drop out.
    std::erase_if(voices, [&](const Ref<SoundPlayer>& voice) {
        // The player itself is taken out too, so that the push at the end lists it once, as the
        // newest voice.
        return !voice || voice.get() == &player || voice->key() != key || !voice->audioSource ||
               !voice->audioSource->isPlaying();
    });
    // Room is made before the new voice is added, so a key's list does not grow past
    // kVoicesPerKey. The front is the oldest, as new voices join at the back.
    while (voices.size() >= kVoicesPerKey) {
        Ref<SoundPlayer> oldest = voices.front();
        voices.pop_front();
        // Many hits of one kind in one moment add up past full scale; the oldest is the least missed.
        if (oldest->isPooled())
            oldest->ReturnToPool();
        else
            oldest->Stop();
    }
    voices.push_back(Ref<SoundPlayer>(&player));
}

// A utility key is only warned about; the spawn still goes ahead with it.
void SoundManager::PlayFromCustomPool(Sounds key, int ID) {
    if (key == Sounds::_Custom || key == Sounds::_NoChange)
        Log::Warning("Custom players cannot be used with utility keys.");
    CustomPlayers().SpawnFromCustomPool(key, ID);
}

// The sound starts first and is then set to loop. The returned object lets the caller stop it,
// since a looped sound does not end by itself.
GameObject* SoundManager::PlayLooped(Sounds key, int ID) {
    PlayFromCustomPool(key, ID);
    GameObject* instance = CustomPlayers().GetSpawnInstance();
    Require(instance ? instance->GetComponent<SoundPlayer>() : nullptr, "SoundPlayer on a custom player")
        .SetLoop(true);
    return instance;
}

void SoundManager::PlayForDuration(Sounds key, float playDuration, float easeInDuration,
                                   float easeOutDuration, int ID, SoundPlayer::variationMode mode) {
    if (key == Sounds::_Custom || key == Sounds::_NoChange)
        Log::Warning("Custom players cannot be used with utility keys.");
    GameObject& instance = CustomPlayers().InitiateCustomPlayer(key, ID, mode);
    Require(instance.GetComponent<SoundPlayer>(), "SoundPlayer on a custom player")
        .PlayForDuration(playDuration, easeInDuration, easeOutDuration);
}

void SoundManager::SetVolume(const char* parameter, float decibels) {
    // A mixer without the parameter would leave the switch showing a state it does not have.
    if (!AudioMixer::Main().SetFloat(parameter, decibels))
        Log::Warning(std::string("the audio mixer has no exposed parameter \"") + parameter + "\"");
}

void SoundManager::ToggleMuteMusic() {
    isMusicOn = !isMusicOn;
    // 0 dB leaves the level as it is; -80 dB scales it by 10^(-80/20) = 0.0001, in effect silence.
    // The sources play on while muted, so the music comes back further along and not from its
    // start.
    SetVolume("musicVol", isMusicOn ? 0.0f : -80.0f);
    if (Ref<UIManager> ui = UIManager::Instance()) ui->SetMusicImage(isMusicOn);
}

void SoundManager::ToggleMuteSFX() {
    isSfxOn = !isSfxOn;
    SetVolume("sfxVol", isSfxOn ? 0.0f : -80.0f);
    if (Ref<UIManager> ui = UIManager::Instance()) ui->SetSfxImage(isSfxOn);
}
