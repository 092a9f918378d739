#include "sound/MusicPlayer.h"

#include <algorithm>

#include "core/AuthoredBounds.h"
#include "level/LevelScript.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "session/LevelManager.h"
#include "themes/ThemeList.h"

void MusicPlayer::Awake() {
    crossfadeDuration = std::max(crossfadeDuration, 0.0f);
    if (!sourceA) sourceA = &MakeSource("MusicA");
    if (!sourceB) sourceB = &MakeSource("MusicB");
    for (AudioSource* source : {sourceA.get(), sourceB.get()}) {
        source->loop = true;
        source->outputAudioMixerGroup = outputAudioMixerGroup;
    }
    for (const MusicTrack& track : themeTracks)
        if (!track.clip)
            Log::Warning(AuthoredAt(sourceFile(), "MusicPlayer.themeTracks") + ": the track of theme \"" +
                         track.theme + "\" has no clip; that theme plays no music");
}

AudioSource& MusicPlayer::MakeSource(const char* name) {
    GameObject* holder = gameObject()->scene().CreateObject(name, gameObject());
    return *holder->AddComponent<AudioSource>();
}

void MusicPlayer::Update() {
    if (const MusicTrack* wanted = TrackForLevel()) CrossfadeTo(*wanted);
}

const MusicTrack* MusicPlayer::TrackForLevel() {
    LevelScript* level = LevelManager::_currentLevel.get();
    if (!level) return nullptr;
    if (heardLevel_ != level) {
        heardLevel_ = level;
        // Read as the level appears, before a win moves the count on: every fifth level is a
        // bonus level, as LevelManager::SendNewLevel builds them.
        heardBonus_ = (LevelManager::LevelCount + 1) % 5 == 0;
    }
    if (heardBonus_ && bonusTrack.clip) return &bonusTrack;
    ThemeList* theme = level->GetLevelTheme();
    return theme ? TrackForTheme(theme->name) : nullptr;
}

const MusicTrack* MusicPlayer::TrackForTheme(const std::string& theme) {
    for (const MusicTrack& track : themeTracks)
        if (track.theme == theme && track.clip) return &track;
    // A theme without a track of its own still has music: the first one there is.
    if (std::find(warnedThemes_.begin(), warnedThemes_.end(), theme) == warnedThemes_.end()) {
        warnedThemes_.push_back(theme);
        Log::Warning(AuthoredAt(sourceFile(), "MusicPlayer.themeTracks") + ": no track for theme \"" + theme +
                     "\"; the first track plays");
    }
    for (const MusicTrack& track : themeTracks)
        if (track.clip) return &track;
    return nullptr;
}

void MusicPlayer::CrossfadeTo(const MusicTrack& track) {
    if (playing_ == &track || !track.clip) return;
    playing_ = &track;
    Ref<AudioSource> outgoing = aActive_ ? sourceA : sourceB;
    aActive_ = !aActive_;
    Ref<AudioSource> incoming = aActive_ ? sourceA : sourceB;
    incoming->SetClip(track.clip);
    incoming->volume = 0.0f;
    incoming->Play();
    fade_.Stop();
    fade_ = StartRoutine(Crossfade(incoming, outgoing, std::clamp(track.volume, 0.0f, 1.0f)));
}

// On unscaled time: a slowed race must not hold the music back.
Routine MusicPlayer::Crossfade(Ref<AudioSource> incoming, Ref<AudioSource> outgoing, float volume) {
    const float from = outgoing->isPlaying() ? outgoing->volume : 0.0f;
    for (float t = 0.0f; t < crossfadeDuration;) {
        const float k = t / crossfadeDuration;
        incoming->volume = volume * k;
        outgoing->volume = from * (1.0f - k);
        co_await NextFrame{};
        t += Time::unscaledDeltaTime();
    }
    incoming->volume = volume;
    outgoing->Stop();
}
