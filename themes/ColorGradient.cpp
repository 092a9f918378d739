/*
 * Computes a gradient's value at a time. Evaluate clamps the time, runs Sample once over the
 * colour keys and once over the alpha keys, and joins the results, so the two lists need not match
 * in length or times.
 */
#include "themes/ColorGradient.h"

#include <algorithm>

namespace {
// Keys are kept in the order given; the value at t blends the last key at or before t with the
// first one after it.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    std::vector<const Key*> sorted;
    for (const Key& key : keys) sorted.push_back(&key);
    // Only pointers are sorted, so the caller's keys stay in place. Stability matters for equal
    // times: two keys at 0.5 make a hard step, the first ending one ramp and the second starting
    // the next.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Key* a, const Key* b) { return a->time < b->time; });
    if (t <= sorted.front()->time) return get(*sorted.front());
    if (t >= sorted.back()->time) return get(*sorted.back());
    for (size_t i = 1; i < sorted.size(); ++i) {
        const Key& a = *sorted[i - 1];
        const Key& b = *sorted[i];
        if (t > b.time) continue;
        float span = b.time - a.time;
        // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.25; the check avoids dividing by a span of
        // zero.
        float f = span > 1e-6f ? (t - a.time) / span : 1.0f;
        return get(a) + (get(b) - get(a)) * f;
    }
    return get(*sorted.back());
}
}  // namespace

void ColorGradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    colorKeys = std::move(colors);
    alphaKeys = std::move(alphas);
}

glm::vec4 ColorGradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    glm::vec3 rgb = Sample(colorKeys, t, glm::vec3(1.0f),
                           [](const GradientColorKey& key) { return glm::vec3(key.color); });
    float alpha = Sample(alphaKeys, t, 1.0f, [](const GradientAlphaKey& key) { return key.alpha; });
    return glm::vec4(rgb, alpha);
}
