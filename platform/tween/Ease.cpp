/*
 * Turns linear progress into eased progress, and eases into names and back. EaseValue settles both
 * ends and passes only what lies strictly between them to Shape, whose formulas may therefore be
 * inexact at 0 and 1. The name lookups and AllEases draw on one constant table, which is checked
 * against the enum at compile time. A new ease needs an enumerator, a table row and a case in
 * Shape.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

struct EaseEntry {
    Ease ease;
    const char* name;
};

constexpr std::array<EaseEntry, 35> kEases{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
    {Ease::Flash, "Flash"},
    {Ease::InFlash, "InFlash"},
    {Ease::OutFlash, "OutFlash"},
    {Ease::InOutFlash, "InOutFlash"},
}};

// The table is indexed by enum value, so it must list the enum in order and in full.
constexpr bool TableMatchesEnum() {
    // Catches swapped or skipped rows. A row left out of the array's stated size is zero-filled,
    // which reads as Linear and fails for any index but 0.
    for (std::size_t i = 0; i < kEases.size(); ++i) {
        if (static_cast<std::size_t>(kEases[i].ease) != i) return false;
    }
    // Ties the table's end to the enum's last value; an ease added after InOutFlash has to be
    // named here instead.
    return kEases.back().ease == Ease::InOutFlash;
}
static_assert(TableMatchesEnum());

constexpr std::array<Ease, kEases.size()> MakeAllEases() {
    std::array<Ease, kEases.size()> all{};
    for (std::size_t i = 0; i < kEases.size(); ++i) all[i] = kEases[i].ease;
    return all;
}
// Static storage, so the span that AllEases hands out stays valid for the whole run.
constexpr std::array<Ease, kEases.size()> kAllEases = MakeAllEases();

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
// A larger overshoot for InOutBack, whose two halves are each drawn at half height.
constexpr float kBackInOut = kBack * 1.525f;

float InPow(float t, int n) {
    return std::pow(t, static_cast<float>(n));
}
float OutPow(float t, int n) {
    return 1.0f - std::pow(1.0f - t, static_cast<float>(n));
}
// The halves meet at 0.5: for n = 2, the first gives 2 * 0.25 = 0.5 and the second 1 - 1 / 2 =
// 0.5. The second is the first turned about that midpoint.
float InOutPow(float t, int n) {
    const float p = static_cast<float>(n);
    return t < 0.5f ? std::pow(2.0f, p - 1.0f) * std::pow(t, p) : 1.0f - std::pow(2.0f - 2.0f * t, p) / 2.0f;
}

// Four parabolas of the same steepness. Since n = d * d, the first reaches 1 at t = 1 / d. Each
// later one is centred between its two contacts and lifted so that it touches 1 at both: the
// second is centred on 1.5 / d with half-width 0.5 / d, and 0.25 + 0.75 = 1. Changing one constant
// breaks the joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Rides on `base` and flicks up to full value FlashCount times; ends where `base` ends.
float Flashing(float base, float t) {
    // With FlashCount 4 the sine's magnitude peaks at t = 1/8, 3/8, 5/8 and 7/8, where the result
    // is 1, and is zero at each quarter, where the result is `base`.
    const float flick = std::abs(std::sin(static_cast<float>(FlashCount) * kPi * t));
    return std::min(1.0f, base + (1.0f - base) * flick);
}

// Expects t strictly between 0 and 1, as EaseValue ensures; the Circ roots would go negative and
// give NaN for t outside that range.
float Shape(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return (1.0f - std::cos(kPi * t)) / 2.0f;
        case Ease::InQuad:
            return InPow(t, 2);
        case Ease::OutQuad:
            return OutPow(t, 2);
        case Ease::InOutQuad:
            return InOutPow(t, 2);
        case Ease::InCubic:
            return InPow(t, 3);
        case Ease::OutCubic:
            return OutPow(t, 3);
        case Ease::InOutCubic:
            return InOutPow(t, 3);
        case Ease::InQuart:
            return InPow(t, 4);
        case Ease::OutQuart:
            return OutPow(t, 4);
        case Ease::InOutQuart:
            return InOutPow(t, 4);
        case Ease::InQuint:
            return InPow(t, 5);
        case Ease::OutQuint:
            return OutPow(t, 5);
        case Ease::InOutQuint:
            return InOutPow(t, 5);
        case Ease::InExpo:
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, 10.0f - 20.0f * t)) / 2.0f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (1.0f + std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t))) / 2.0f;
        case Ease::InElastic: {
            constexpr float c = 2.0f * kPi / 3.0f;
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2.0f * kPi / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c) + 1.0f;
        }
        // Both halves give 0.5 at t = 0.5: the wave is sin(-pi / 2) = -1 there, so the first
        // yields 1 / 2 and the second -1 / 2 + 1.
        case Ease::InOutElastic: {
            constexpr float c = 2.0f * kPi / 4.5f;
            const float wave = std::sin((20.0f * t - 11.125f) * c);
            return t < 0.5f ? -std::pow(2.0f, 20.0f * t - 10.0f) * wave / 2.0f
                            : std::pow(2.0f, 10.0f - 20.0f * t) * wave / 2.0f + 1.0f;
        }
        // Negative early on, which makes the pull back: at t = 0.5 it is about 0.338 - 0.425 =
        // -0.088.
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
            }
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
        }
        // The In form is the Out form run from the other end and flipped; InOutBounce joins
        // half-size copies of both at 0.5.
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
        case Ease::Flash:
            return Flashing(t, t);
        case Ease::InFlash:
            return Flashing(InPow(t, 2), t);
        case Ease::OutFlash:
            return Flashing(OutPow(t, 2), t);
        case Ease::InOutFlash:
            return Flashing(InOutPow(t, 2), t);
    }
    return t;  // a value cast from bad data: behave like Linear rather than jump
}

}  // namespace

float EaseValue(Ease ease, float t) {
    // Pinning the ends here keeps every tween landing exactly on its target, whatever rounding
    // (Expo's 2^-10, Bounce's last arc) the formula leaves there.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Shape(ease, t);
}

// Compares the characters, not the pointers; an empty name matches no row.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (const EaseEntry& entry : kEases) {
        if (name == entry.name) return entry.ease;
    }
    return std::nullopt;
}

const char* EaseName(Ease ease) {
    // A negative value turns into a huge index here, so the one bound check covers both sides.
    const auto index = static_cast<std::size_t>(ease);
    return index < kEases.size() ? kEases[index].name : "?";
}

std::span<const Ease> AllEases() {
    return kAllEases;
}
