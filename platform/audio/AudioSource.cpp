/*
 * Tracks what each source is playing by arithmetic on the engine clock, without touching audio
 * data. A playing source holds an anchor (time, position, pitch), and Refresh moves it up to now,
 * noticing clip, pitch and loop changes and the end of the clip. The state queries refresh first,
 * so the public fields can be changed directly between calls. Voice packs the result for a
 * backend, and PositionAt extrapolates from it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {
std::vector<AudioSource*>& Registry() {
    static std::vector<AudioSource*> sources;
    return sources;
}

// A negative pitch becomes 0, which holds the position still while the source goes on counting as
// playing.
float UsablePitch(float pitch) {
    return std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
}
}  // namespace

// Returns -1 when nothing sounds. For a 2 s clip anchored at 1.5 s with pitch 2, one second later
// is 3.5 s: 1.5 s when looping, otherwise -1.
double AudioVoice::PositionAt(double t) const {
    if (!sounding || !clip) return -1.0;
    double length = clip->length();
    if (length <= 0.0) return -1.0;
    double position = std::max(0.0, anchorPosition + (t - anchorTime) * pitch);
    if (position < length) return position;
    return loop ? std::fmod(position, length) : -1.0;
}

AudioSource::AudioSource() {
    Registry().push_back(this);
}

AudioSource::~AudioSource() {
    std::vector<AudioSource*>& sources = Registry();
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    // TryCurrent avoids creating a backend just to tell it about a source it never saw.
    if (AudioBackend* backend = AudioBackend::TryCurrent()) backend->Forget(*this);
}

const std::vector<AudioSource*>& AudioSource::All() {
    return Registry();
}

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clip);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("mute", mute);
    v("spatialBlend", spatialBlend);
    v("outputAudioMixerGroup", outputAudioMixerGroup);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

double AudioSource::Now() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->clock().realtime : 0.0;
}

void AudioSource::Play() {
    if (gameObject() && !isActiveAndEnabled()) {
        Log::Warning("cannot play a disabled audio source on \"" + name() + "\"");
        return;
    }
    Stop();
    if (!clip || clip->frames() == 0) return;
    playing_ = true;
    anchorTime_ = Now();
    anchorPosition_ = 0.0;
    anchorPitch_ = UsablePitch(pitch);
    anchorLoop_ = loop;
    playingClip_ = clip;
    // Counts only real starts, so two plays of the same clip can be told apart in Voice.
    ++playCount_;
}

void AudioSource::Pause() {
    Refresh();
    if (!playing_ || paused_) return;
    double now = Now();
    // Banks the time played so far; Refresh leaves the anchor alone while paused.
    anchorPosition_ += (now - anchorTime_) * anchorPitch_;
    anchorTime_ = now;
    paused_ = true;
}

void AudioSource::UnPause() {
    Refresh();
    if (!paused_) return;
    // Moves the anchor to now so that the pause itself doesn't count as played time.
    anchorTime_ = Now();
    paused_ = false;
}

void AudioSource::Stop() {
    Halt();
}

// Const, with the play state mutable, because Refresh calls it from const queries.
void AudioSource::Halt() const {
    playing_ = false;
    paused_ = false;
    anchorPosition_ = 0.0;
    playingClip_ = nullptr;
}

void AudioSource::SetClip(AudioClipRef newClip) {
    Stop();
    clip = std::move(newClip);
}

void AudioSource::Refresh() const {
    if (!playing_) return;
    if (clip != playingClip_) {
        // Changing the clip of a playing source stops it, as SetClip does.
        Halt();
        return;
    }
    double now = Now();
    if (!paused_) {
        // The time already passed is counted at the old pitch before the new one is taken, so a
        // pitch change never makes the position jump.
        anchorPosition_ += (now - anchorTime_) * anchorPitch_;
        anchorTime_ = now;
        anchorPitch_ = UsablePitch(pitch);
    }
    double length = clip->length();
    // Passes made while looping wrap; switching looping off lets the current pass finish.
    if (anchorLoop_ && anchorPosition_ >= length) anchorPosition_ = std::fmod(anchorPosition_, length);
    anchorLoop_ = loop;
    if (anchorPosition_ >= length) Halt();
}

bool AudioSource::isPlaying() const {
    Refresh();
    return playing_ && !paused_;
}

bool AudioSource::isPaused() const {
    Refresh();
    return playing_ && paused_;
}

float AudioSource::time() const {
    Refresh();
    return playing_ ? static_cast<float>(anchorPosition_) : 0.0f;
}

AudioVoice AudioSource::Voice() const {
    Refresh();
    AudioVoice voice;
    voice.clip = playingClip_;
    voice.sounding = playing_ && !paused_;
    voice.paused = playing_ && paused_;
    voice.loop = loop;
    voice.anchorTime = anchorTime_;
    voice.anchorPosition = anchorPosition_;
    voice.pitch = anchorPitch_;
    float level = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    voice.gain = mute ? 0.0f : level * AudioMixer::Main().GroupGain(outputAudioMixerGroup);
    voice.playCount = playCount_;
    return voice;
}
