#include "session/FadeIn.h"

#include <algorithm>

#include "platform/core/Time.h"

Routine FadeIn::SpriteFade(float fadeDuration) {
    // Always from 0, whatever the group showed before; the last step lands on 1.
    float elapsed = 0.0f;
    while (elapsed < fadeDuration) {
        elapsed += Time::deltaTime();
        can->SetAlpha(std::clamp(elapsed / fadeDuration, 0.0f, 1.0f));
        co_await NextFrame{};
    }
}
