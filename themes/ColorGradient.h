#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Fields.h"

// A colour key of a gradient: the colour (alpha unused) at a time from 0 to 1.
struct GradientColorKey {
    glm::vec4 color{1.0f};
    float time = 0.0f;

    void Fields(FieldVisitor& visit) {
        visit("color", color);
        visit("time", time);
    }
};

// An alpha key of a gradient: the opacity at a time from 0 to 1.
struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;

    void Fields(FieldVisitor& visit) {
        visit("alpha", alpha);
        visit("time", time);
    }
};

// A colour ramp: colour and opacity each blend linearly between their nearest keys and hold
// the end keys' values beyond them.
class ColorGradient {
public:
    std::vector<GradientColorKey> colorKeys{{glm::vec4(1.0f), 0.0f},
                                            {glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f}};
    std::vector<GradientAlphaKey> alphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}};

    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    // The colour at time t (clamped to 0..1).
    glm::vec4 Evaluate(float t) const;

    void Fields(FieldVisitor& visit) {
        visit("colorKeys", colorKeys);
        visit("alphaKeys", alphaKeys);
    }
};
