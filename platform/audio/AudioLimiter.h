#pragma once

#include <cstddef>

// A peak limiter for the master mix in 16-bit sample units: the gain drops at once to keep every
// sample under the ceiling and comes back smoothly, so loud moments get quieter instead of
// clipping. Left and right share one gain so the picture does not shift.
class AudioLimiter {
public:
    // About -1 dB below full scale.
    static constexpr float kCeiling = 29000.0f;

    explicit AudioLimiter(int rate, float releaseSeconds = 0.15f);

    // Limits interleaved stereo samples in place.
    void Process(float* stereo, size_t frames);
    // For a mix made elsewhere (a device's): the gain for the coming moment, given the most the
    // mix can reach in it at unity gain, after `seconds` since the last call. It drops at once to
    // keep that bound under the ceiling and comes back with the same release.
    float GainForBound(float worstPeak, double seconds);
    float gain() const { return gain_; }

private:
    float releaseSeconds_;
    float release_;  // share of the way back to unity per sample
    float gain_ = 1.0f;
};
