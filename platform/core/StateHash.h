#pragma once

#include <bit>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>

// A 64-bit FNV-1a hash over the exact bits of what it is given, in the order given: two runs
// that fold in the same values in the same order end with the same hash on every machine of
// this build, and a single flipped bit of a float changes it.
class StateHash {
public:
    void Add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) AddByte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void Add(int value) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
    void Add(float value) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
    void Add(const glm::vec3& v) {
        for (int i = 0; i < 3; ++i) Add(v[i]);
    }
    void Add(const glm::quat& q) {
        Add(q.x);
        Add(q.y);
        Add(q.z);
        Add(q.w);
    }
    // The length first, so that ("ab", "c") and ("a", "bc") differ.
    void Add(std::string_view text) {
        Add(static_cast<std::uint64_t>(text.size()));
        for (char c : text) AddByte(static_cast<std::uint8_t>(c));
    }

    std::uint64_t value() const { return value_; }
    // Sixteen lower-case hex digits.
    std::string Hex() const;

private:
    void AddByte(std::uint8_t byte) {
        value_ ^= byte;
        value_ *= 0x100000001b3ull;
    }

    std::uint64_t value_ = 0xcbf29ce484222325ull;
};
