#include "platform/core/Random.h"

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine(0x5eed5eedULL);
    return engine;
}

std::mt19937_64& Random::EffectEngine() {
    static std::mt19937_64 engine(0x5eed5eedULL);
    return engine;
}

void Random::Seed(std::uint64_t seed) {
    Engine().seed(seed);
    EffectEngine().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;  // an empty range yields its lower end, as designers expect
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling keeps the draw uniform and identical across standard libraries.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    do draw = Engine()();
    while (draw >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    std::uint64_t bits = Engine()() >> 40;
    return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

float Random::EffectValue() {
    std::uint64_t bits = EffectEngine()() >> 40;
    return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float Random::EffectRange(float min, float max) {
    return min + (max - min) * EffectValue();
}
