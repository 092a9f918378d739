/*
 * Works out what the enabled groups on an object and its ancestors add up to, walking the parents
 * anew for each query: alphas multiply, while a single false flag decides for the whole chain.
 * With no group the answer is full opacity and true.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"

namespace {
// std::clamp would hand a NaN back, so NaN is turned into fully transparent first.
float Clamped(float alpha) {
    return std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

template <class Visit>
void ForGroupsAbove(const GameObject& object, Visit&& visit) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (const CanvasGroup* group : o->GetComponents<CanvasGroup>())
            if (group->enabled()) visit(*group);
}
}  // namespace

void CanvasGroup::Fields(FieldVisitor& visit) {
    visit("alpha", alpha);
    visit("interactable", interactable);
    visit("blocksRaycasts", blocksRaycasts);
}

void CanvasGroup::Awake() {
    SetAlpha(alpha);
}

void CanvasGroup::SetAlpha(float value) {
    alpha = Clamped(value);
}

float CanvasGroup::EffectiveAlpha() const {
    return AlphaAt(*gameObject());
}

float CanvasGroup::AlphaAt(const GameObject& object) {
    float result = 1.0f;
    // Clamped here too, because alpha is a public field that can be set without SetAlpha. Two
    // groups at 0.5 give 0.25.
    ForGroupsAbove(object, [&](const CanvasGroup& group) { result *= Clamped(group.alpha); });
    return result;
}

bool CanvasGroup::InteractableAt(const GameObject& object) {
    bool result = true;
    ForGroupsAbove(object, [&](const CanvasGroup& group) { result = result && group.interactable; });
    return result;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& object) {
    bool result = true;
    ForGroupsAbove(object, [&](const CanvasGroup& group) { result = result && group.blocksRaycasts; });
    return result;
}
