#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLimiter.h"

namespace {

// Quiet, then four full-scale hits piled into one moment, then quiet again.
TEST(AudioLimiterTest, LoudHitsStayUnderTheCeilingAndQuietPassagesComeBackUntouched) {
    const int rate = 44100;
    AudioLimiter limiter(rate);
    std::vector<float> stereo(static_cast<size_t>(rate) * 2 * 2);
    const size_t frames = stereo.size() / 2;
    auto level = [&](size_t frame) {
        return frame >= frames / 4 && frame < frames / 2 ? 4.0f * 32767.0f : 3000.0f;
    };
    for (size_t f = 0; f < frames; ++f) {
        float wave = std::sin(static_cast<float>(f) * 0.05f);
        stereo[f * 2] = level(f) * wave;
        stereo[f * 2 + 1] = -level(f) * wave;
    }
    const std::vector<float> input = stereo;
    limiter.Process(stereo.data(), frames / 2);
    limiter.Process(stereo.data() + frames, frames - frames / 2);  // state carries across calls

    float peak = 0.0f;
    for (float sample : stereo) peak = std::max(peak, std::fabs(sample));
    EXPECT_LE(peak, AudioLimiter::kCeiling + 0.01f);
    EXPECT_GT(peak, AudioLimiter::kCeiling * 0.95f) << "the loud part is limited, not muted";
    for (size_t f = 0; f < frames / 4; ++f) ASSERT_EQ(stereo[f * 2], input[f * 2]) << f;
    const size_t settled = frames - static_cast<size_t>(rate) / 4;
    EXPECT_NEAR(stereo[settled * 2], input[settled * 2], 30.0f) << "the gain has come back";
}

// The bound for a device's mix: a mix that can reach four times full scale is held at the
// ceiling at once, and the gain comes back over the release once the mix is quiet.
TEST(AudioLimiterTest, ABoundOverTheCeilingDropsTheGainAtOnceAndItComesBack) {
    AudioLimiter limiter(44100);
    EXPECT_FLOAT_EQ(limiter.GainForBound(20000.0f, 0.0), 1.0f);
    const float loud = 4.0f * 32767.0f;
    EXPECT_FLOAT_EQ(limiter.GainForBound(loud, 1.0 / 60) * loud, AudioLimiter::kCeiling);
    const float after = limiter.GainForBound(1000.0f, 0.05);
    EXPECT_GT(after, AudioLimiter::kCeiling / loud);
    EXPECT_LT(after, 0.7f);
    EXPECT_NEAR(limiter.GainForBound(1000.0f, 1.0), 1.0f, 0.01f);
}

// The peak ahead of a clip's position never leaves out what plays: a loud first tenth of a
// second is in the bound at the start and, for a looped clip, again near its end.
TEST(AudioLimiterTest, TheClipPeakAheadTakesInWhatPlaysAndWrapsWhenLooped) {
    const int rate = 8000;
    std::vector<std::int16_t> samples(static_cast<size_t>(rate), 1000);
    std::fill(samples.begin(), samples.begin() + rate / 10, static_cast<std::int16_t>(-30000));
    AudioClipRef clip = AudioClip::FromSamples(samples, 1, rate);
    struct Case {
        double at, span;
        bool loop;
        float peak;
    };
    for (const Case& c :
         {Case{0.0, 0.05, false, 30000.0f}, Case{0.095, 0.1, false, 30000.0f}, Case{0.5, 0.1, false, 1000.0f},
          Case{0.95, 0.1, false, 1000.0f}, Case{0.95, 0.1, true, 30000.0f}, Case{0.3, 5.0, true, 30000.0f}})
        EXPECT_EQ(clip->PeakWithin(c.at, c.span, c.loop), c.peak) << c.at << " s, loop " << c.loop;
}

}  // namespace
