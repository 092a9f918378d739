#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

}  // namespace
