/*
 * Starts tweens that read a UI component's current value through one lambda and write each step
 * through the component's setter, so whatever the setter does also happens on each step. The
 * lambdas hold a raw pointer, so a tween must not outlive the component it was given.
 */
#include "platform/ui/UITweens.h"

#include "platform/core/Engine.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

Tween UITweens::Fade(CanvasGroup& group, float to, float duration) {
    CanvasGroup* target = &group;
    return Engine::Current().tweens().To(
        group, [target] { return target->alpha; }, [target](const float& value) { target->SetAlpha(value); },
        to, duration);
}

Tween UITweens::Fill(Image& image, float to, float duration) {
    Image* target = &image;
    return Engine::Current().tweens().To(
        image, [target] { return target->fillAmount; },
        [target](const float& value) { target->SetFillAmount(value); }, to, duration);
}

Tween UITweens::Color(Image& image, glm::vec4 to, float duration) {
    Image* target = &image;
    return Engine::Current().tweens().To(
        image, [target] { return target->color; },
        [target](const glm::vec4& value) { target->SetColor(value); }, to, duration);
}
