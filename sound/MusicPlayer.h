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
    std::string outputAudioMixerGroup = "Music";
    Ref<AudioSource> sourceA;
    Ref<AudioSource> sourceB;

    void Awake() override;
    void Update() override;

    // Fades `track` in over what plays (nothing happens when it plays already).
    void CrossfadeTo(const MusicTrack& track);
    // The track playing or fading in; null before the first level has chosen its theme.
    const MusicTrack* playing() const { return playing_; }
    AudioSource* activeSource() const { return (aActive_ ? sourceA : sourceB).get(); }

    void Fields(FieldVisitor& visit) override {
        visit("themeTracks", themeTracks);
        visit("bonusTrack", bonusTrack);
        visit("crossfadeDuration", crossfadeDuration);
        visit("outputAudioMixerGroup", outputAudioMixerGroup);
        visit("sourceA", sourceA);
        visit("sourceB", sourceB);
    }

private:
    // The track for the level in the scene; null while it has not chosen its theme yet.
    const MusicTrack* TrackForLevel();
    const MusicTrack* TrackForTheme(const std::string& theme);
    AudioSource& MakeSource(const char* name);
    Routine Crossfade(Ref<AudioSource> incoming, Ref<AudioSource> outgoing, float volume);

    const MusicTrack* playing_ = nullptr;
    bool aActive_ = false;
    Ref<LevelScript> heardLevel_;
    bool heardBonus_ = false;
    std::vector<std::string> warnedThemes_;
    RoutineHandle fade_;
};
