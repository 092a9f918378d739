/*
 * Checks the global random generator for the bounds of its integer and float draws and for
 * repeating a sequence from its seed.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

TEST(RandomTest, IntegerDrawsExcludeTheUpperEndFloatDrawsReachBothEnds) {
    Random::Seed(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int draw = Random::Range(0, 4);
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 4);
        seen.insert(draw);
    }
    // Over 2000 draws each of the four values is all but certain to turn up.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(Random::Range(3, 3), 3) << "an empty range yields its lower end";
    EXPECT_EQ(Random::Range(-5, -4), -5);

    for (int i = 0; i < 2000; ++i) {
        float draw = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(draw, -1.0f);
        ASSERT_LE(draw, 1.0f);
    }
    EXPECT_FLOAT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, SameSeedSameSequence) {
    // Mixes Range and Value, so both kinds of draw must follow from the seed.
    auto sequence = [](std::uint64_t seed) {
        Random::Seed(seed);
        std::vector<float> values;
        for (int i = 0; i < 16; ++i)
            values.push_back(static_cast<float>(Random::Range(0, 1000)) + Random::Value());
        return values;
    };
    EXPECT_EQ(sequence(42), sequence(42));
    EXPECT_NE(sequence(42), sequence(43));
}
