#pragma once

#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Routine.h"
#include "sound/MusicTrack.h"

class LevelScript;

// The music under the whole session: the looping track of the theme on screen, or the bonus
// track on a bonus level, through the "Music" mixer group so that the music button mutes it. It
// lives beside the managers, so panels and level changes never interrupt it; when the track
// changes, the new one crossfades in over the old on the second of two sources.
class MusicPlayer : public Singleton<MusicPlayer> {
public:
    std::vector<MusicTrack> themeTracks;
    MusicTrack bonusTrack;
    float crossfadeDuration = 1.5f;  // seconds of unscaled time
    float duckVolume = 0.4f;         // share of the music's volume left under a jingle
    float duckRamp = 0.2f;           // seconds of unscaled time to go down or back up
    std::string outputAudioMixerGroup = "Music";
    Ref<AudioSource> sourceA;
    Ref<AudioSource> sourceB;

    void Awake() override;
    void Update() override;

    // Fades `track` in over what plays (nothing happens when it plays already).
    void CrossfadeTo(const MusicTrack& track);
    // Lowers the music to duckVolume for `seconds` of real time, so a jingle reads over it.
    void Duck(float seconds);
    // The track playing or fading in; null before the first level has chosen its theme.
    const MusicTrack* playing() const { return playing_; }
    AudioSource* activeSource() const { return (aActive_ ? sourceA : sourceB).get(); }

    void Fields(FieldVisitor& visit) override {
        visit("themeTracks", themeTracks);
        visit("bonusTrack", bonusTrack);
        visit("crossfadeDuration", crossfadeDuration);
        visit("duckVolume", duckVolume);
        visit("duckRamp", duckRamp);
        visit("outputAudioMixerGroup", outputAudioMixerGroup);
        visit("sourceA", sourceA);
        visit("sourceB", sourceB);
    }

private:
    // The track for the level in the scene; null while it has not chosen its theme yet.
    const MusicTrack* TrackForLevel();
    const MusicTrack* TrackForTheme(const std::string& theme);
    AudioSource& MakeSource(const char* name);
    Ref<AudioSource>& Source(bool a) { return a ? sourceA : sourceB; }
    float& Level(bool a) { return a ? levelA_ : levelB_; }
    // Fades source A in (or B) to `volume` and the other out.
    Routine Crossfade(bool toA, float volume);
    // Each source at its crossfade level under the duck.
    void ApplyVolumes();

    const MusicTrack* playing_ = nullptr;
    bool aActive_ = false;
    float levelA_ = 0.0f, levelB_ = 0.0f;  // crossfade levels
    float duck_ = 1.0f;
    double duckUntil_ = -1.0;
    Ref<LevelScript> heardLevel_;
    bool heardBonus_ = false;
    std::vector<std::string> warnedThemes_;
    RoutineHandle fade_;
};
