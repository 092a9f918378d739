#pragma once

#include <glm/glm.hpp>

#include "platform/tween/Tween.h"

class CanvasGroup;
class Image;

// Tweens of UI values, on the running engine's TweenManager, eased OutQuad by default. Each
// belongs to the component it animates: it dies with it, and Tweens::Kill(component) stops it.
// Scale a UI element with Tweens::Scale on its transform.
struct UITweens {
    // The group's alpha, clamped 0..1 along the way.
    static Tween Fade(CanvasGroup& group, float to, float duration);
    // The image's fill amount, clamped 0..1 along the way.
    static Tween Fill(Image& image, float to, float duration);
    // The image's tint, alpha included.
    static Tween Color(Image& image, glm::vec4 to, float duration);
};
