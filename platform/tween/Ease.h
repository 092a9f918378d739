#pragma once

#include <optional>
#include <span>
#include <string_view>

// The named easings a tween can use. Names in data are the enumerator names, spelt exactly
// ("OutQuad"). The Flash family is for blinking things (opacity, highlights): progress follows
// Linear / InQuad / OutQuad / InOutQuad while flickering up to full value FlashCount times, so a
// group fading in with InFlash blinks on fully a few times before it settles.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

inline constexpr int FlashCount = 4;

// Eased progress for t in [0, 1]. t is clamped (NaN counts as 0), and every ease returns exactly 0
// at 0 and exactly 1 at 1; Back and Elastic leave [0, 1] in between, all others stay inside it.
float EaseValue(Ease ease, float t);

// Exact, case-sensitive enumerator name; nullopt for anything else.
std::optional<Ease> EaseFromName(std::string_view name);
const char* EaseName(Ease ease);  // "?" for a value outside the enum

// Every ease in declaration order, for author-tool menus and tests.
std::span<const Ease> AllEases();
