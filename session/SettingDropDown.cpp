#include "session/SettingDropDown.h"

#include "platform/core/Engine.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/UITweens.h"

namespace {
// A UI element's local position is its anchored position on the canvas, where y points down:
// the drop-down's offsets below the settings button are positive here.
void MoveTo(CanvasGroup& group, glm::vec2 position, float duration) {
    RectElement& element = Require(group.GetComponent<RectElement>(), "RectElement of the drop-down button");
    Ref<RectElement> ref = &element;
    std::function<glm::vec3()> get = [ref] { return glm::vec3(ref->anchoredPosition, 0.0f); };
    std::function<void(const glm::vec3&)> set = [ref](const glm::vec3& p) {
        ref->anchoredPosition = glm::vec2(p);
    };
    Engine::Current().tweens().To(element, get, set, glm::vec3(position, 0.0f), duration);
}
}  // namespace

void SettingDropDown::Change() {
    bool wasOpen = open;
    open = !open;
    if (wasOpen) {
        MoveTo(*_up, glm::vec2(0.0f), 1.0f);
        MoveTo(*_down, glm::vec2(0.0f), 1.0f);
        UITweens::Fade(*_up, 0.0f, 1.0f);
        UITweens::Fade(*_down, 0.0f, 1.0f);
    } else {
        MoveTo(*_up, glm::vec2(0.0f, 177.9998f), 1.0f);
        MoveTo(*_down, glm::vec2(0.0f, 329.0f), 1.0f);
        UITweens::Fade(*_up, 1.0f, 1.0f);
        UITweens::Fade(*_down, 1.0f, 1.0f);
    }
}
