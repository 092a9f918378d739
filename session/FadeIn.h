#pragma once

#include "platform/core/Component.h"
#include "platform/ui/CanvasGroup.h"

// Fades a UI group in from transparent.
class FadeIn : public Component {
public:
    float duration = 0.5f;
    Ref<CanvasGroup> can;

    Routine SpriteFade(float duration);

    void Fields(FieldVisitor& visit) override {
        visit("duration", duration);
        visit("can", can);
    }
};
