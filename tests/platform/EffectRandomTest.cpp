#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Random.h"

// Effects draw from a stream of their own: however many particles are drawn, the game's own
// draws stay the same, and one seed still fixes both.
TEST(EffectRandomTest, EffectDrawsLeaveTheGameSequenceAloneAndFollowTheSeed) {
    auto game = [](int effectDraws) {
        Random::Seed(7);
        std::vector<int> values;
        for (int i = 0; i < 8; ++i) {
            for (int e = 0; e < effectDraws; ++e) Random::EffectRange(0.0f, 1.0f);
            values.push_back(Random::Range(0, 1000));
        }
        return values;
    };
    EXPECT_EQ(game(0), game(5));

    auto effects = [](std::uint64_t seed) {
        Random::Seed(seed);
        std::vector<float> values;
        for (int i = 0; i < 8; ++i) values.push_back(Random::EffectRange(-1.0f, 1.0f));
        return values;
    };
    EXPECT_EQ(effects(3), effects(3));
    EXPECT_NE(effects(3), effects(4));
    for (float v : effects(3)) {
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
}
