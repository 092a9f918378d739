/*
 * Each frame Update asks which track the current level wants, hands it to CrossfadeTo, moves the
 * duck factor towards its target and writes the volumes. Two sources take turns: CrossfadeTo flips
 * aActive_, loads the clip on the source it now names and starts the Crossfade routine.
 * ApplyVolumes multiplies the crossfade levels by the duck, so a duck and a crossfade can overlap.
 * Awake has to run first, since it makes a source that was not set.
 */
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
                         track.theme + "\" has no clip; that theme plays the first track");
}

AudioSource& MusicPlayer::MakeSource(const char* name) {
    GameObject* holder = gameObject()->scene().CreateObject(name, gameObject());
    return *holder->AddComponent<AudioSource>();
}

void MusicPlayer::Update() {
    if (const MusicTrack* wanted = TrackForLevel()) CrossfadeTo(*wanted);
    const float target =
        Time::realtimeSinceStartup() < duckUntil_ ? std::clamp(duckVolume, 0.0f, 1.0f) : 1.0f;
    // A share of the full range from 0 to 1: with duckRamp 0.2 and a frame of 0.02 s the step is
    // 0.1, so 1 falls to 0.4 in six frames. A ramp of zero jumps at once.
    const float step = duckRamp > 0.0f ? Time::unscaledDeltaTime() / duckRamp : 1.0f;
    duck_ = duck_ < target ? std::min(duck_ + step, target) : std::max(duck_ - step, target);
    ApplyVolumes();
}

void MusicPlayer::Duck(float seconds) {
    // The later end wins: a 1 s duck asked for during a 3 s one does not cut it short.
    duckUntil_ = std::max(duckUntil_, static_cast<double>(Time::realtimeSinceStartup()) + seconds);
}

void MusicPlayer::ApplyVolumes() {
    sourceA->volume = levelA_ * duck_;
    sourceB->volume = levelB_ * duck_;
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
        // This runs again each frame while the theme is on screen, so the name is kept to log it
        // once.
        warnedThemes_.push_back(theme);
        Log::Warning(AuthoredAt(sourceFile(), "MusicPlayer.themeTracks") + ": no track for theme \"" + theme +
                     "\"; the first track plays");
    }
    for (const MusicTrack& track : themeTracks)
        if (track.clip) return &track;
    return nullptr;
}

void MusicPlayer::CrossfadeTo(const MusicTrack& track) {
    // Tracks are compared by address. Update passes the same one frame after frame, and without
    // this test the fade would restart each time.
    if (playing_ == &track || !track.clip) return;
    playing_ = &track;
    aActive_ = !aActive_;
    AudioSource& incoming = *Source(aActive_);
    incoming.SetClip(track.clip);
    Level(aActive_) = 0.0f;
    ApplyVolumes();
    incoming.Play();
    // A fade still running would write the same two levels and, at its end, stop the source that
    // was just started.
    fade_.Stop();
    fade_ = StartRoutine(Crossfade(aActive_, std::clamp(track.volume, 0.0f, 1.0f)));
}

// On unscaled time: a slowed race must not hold the music back.
Routine MusicPlayer::Crossfade(bool toA, float volume) {
    float& in = Level(toA);
    float& out = Level(!toA);
    // A fade cut short carries on from the level it reached: at 0.3 the old track falls from 0.3,
    // with no jump.
    const float from = Source(!toA)->isPlaying() ? out : 0.0f;
    for (float t = 0.0f; t < crossfadeDuration;) {
        const float k = t / crossfadeDuration;
        in = volume * k;
        out = from * (1.0f - k);
        ApplyVolumes();
        co_await NextFrame{};
        t += Time::unscaledDeltaTime();
    }
    in = volume;
    out = 0.0f;
    ApplyVolumes();
    Source(!toA)->Stop();
}
