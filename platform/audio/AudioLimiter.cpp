/*
 * Scales the mix by one gain shared by both channels, which falls at once and recovers
 * exponentially.
 */
#include "platform/audio/AudioLimiter.h"

#include <algorithm>
#include <cmath>

AudioLimiter::AudioLimiter(int rate, float releaseSeconds)
    : releaseSeconds_(std::max(releaseSeconds, 0.001f)),
      release_(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 0.001f) * static_cast<float>(rate)))) {}

void AudioLimiter::Process(float* stereo, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        float& left = stereo[i * 2];
        float& right = stereo[i * 2 + 1];
        gain_ += (1.0f - gain_) * release_;
        float peak = std::max(std::fabs(left), std::fabs(right)) * gain_;
        // Recovery runs first, so this cut has the last word: at gain 1 a peak of 40000 gives
        // 0.725, and the sample leaves at 29000.
        if (peak > kCeiling) gain_ *= kCeiling / peak;
        left *= gain_;
        right *= gain_;
    }
}

float AudioLimiter::GainForBound(float worstPeak, double seconds) {
    gain_ += (1.0f - gain_) * static_cast<float>(1.0 - std::exp(-std::max(seconds, 0.0) / releaseSeconds_));
    if (worstPeak * gain_ > kCeiling) gain_ = kCeiling / worstPeak;
    return gain_;
}
