#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/Component.h"

// Plays a clip through a mixer group. Playback follows the engine's real-time clock (simulated
// in headless runs and tests), so position and isPlaying are the same with or without a device;
// the game's time scale does not slow sounds down. Only 2D playback: spatialBlend is kept for
// the data but every source sounds at full volume in both ears.
class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f;  // used within [0, 1]
    float pitch = 1.0f;   // playback speed; negative values count as 0
    bool loop = false;
    bool playOnAwake = false;  // plays whenever the source becomes active and enabled
    bool mute = false;         // keeps playing, silently
    float spatialBlend = 0.0f;
    std::string outputAudioMixerGroup = "SFX";

    AudioSource();
    ~AudioSource() override;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Starts the clip from its beginning (again, when it plays already). A source without a clip,
    // or on an inactive object, stays silent.
    void Play();
    // Holds the position; UnPause goes on from there.
    void Pause();
    void UnPause();
    void Stop();
    // Playing and not paused; an unlooped clip stops by itself at its end.
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip (0 when stopped).
    float time() const;
    // Stops the source and changes the clip.
    void SetClip(AudioClipRef newClip);

    // The state from now on, for backends.
    AudioVoice Voice() const;
    // Brings the state to the clock: a finished clip stops, a changed pitch, loop flag or clip
    // takes effect. Queries do it themselves; backends call it once per frame.
    void Sync() const { Refresh(); }
    // Every source that exists, in creation order.
    static const std::vector<AudioSource*>& All();

private:
    static double Now();
    void Refresh() const;
    void Halt() const;

    mutable bool playing_ = false;
    mutable bool paused_ = false;
    mutable double anchorTime_ = 0.0;
    mutable double anchorPosition_ = 0.0;
    mutable float anchorPitch_ = 1.0f;
    mutable bool anchorLoop_ = false;  // the loop flag since the anchor
    mutable AudioClipRef playingClip_;
    long playCount_ = 0;
};
