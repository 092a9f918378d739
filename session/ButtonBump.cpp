/*
 * Chains two 0.4 s scale tweens, up and then back.
 */
#include "session/ButtonBump.h"

#include "platform/tween/Tweens.h"
#include "racers/SwitchToolController.h"

void ButtonBump::buttonBump() {
    Ref<ButtonBump> self = this;
    Tweens::Scale(transform(), glm::vec3(1.15f), 0.4f).OnComplete([self] {
        // The component may be gone by the time the first tween ends.
        if (!self) return;
        float settled = SwitchToolController::I()->PressedScale;
        Tweens::Scale(self->transform(), glm::vec3(settled, settled, 1.0f), 0.4f);
    });
}
