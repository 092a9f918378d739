#pragma once

#include <cstdint>
#include <random>

// The global uniform generator: integer draws in [min, max), float draws in [min, max].
class Random {
public:
    static void Seed(std::uint64_t seed);
    static int Range(int min, int max);
    static float Range(float min, float max);
    static float Value();  // [0, 1]
    static std::mt19937_64& Engine();

    // A second stream for what only shows (particles), so that drawing effects never shifts a
    // draw of the game (bot timers, levels); Seed seeds both.
    static float EffectValue();  // [0, 1]
    static float EffectRange(float min, float max);
    static std::mt19937_64& EffectEngine();
};
