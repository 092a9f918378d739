#include "racers/ToolSwitch.h"

#include <stdexcept>
#include <string>

#include "core/ToolIndex.h"
#include "platform/tween/Tweens.h"
#include "pooling/ObjectPooler_Old.h"

void ToolSwitch::Awake() {
    rb = GetComponent<Rigidbody>();
}

// A switch made before the holder's first frame (the level gives the player its starting tool)
// is replaced by this one.
void ToolSwitch::Start() {
    Toolswitch(ToolIndex::Shoes);
}

void ToolSwitch::Toolswitch(int index) {
    if (index < 0 || index >= static_cast<int>(tools.size()))
        throw std::out_of_range("tool index " + std::to_string(index) + " is not one of the " +
                                std::to_string(tools.size()) + " tools of \"" + name() + "\"");
    for (ToolObject& tool : tools) {
        tool.toolObj->SetActive(false);
        tool.toolObj->transform().SetLocalScale(glm::vec3(0.1f));
    }
    ToolObject& chosen = tools[static_cast<size_t>(index)];
    chosen.toolObj->SetActive(true);
    // A grow-in still running would fight the new one, so switching again replays it from a tenth.
    growIn_.Kill();
    growIn_ = Tweens::Scale(chosen.toolObj->transform(), originalSize, scaleTime).SetEase(scaleCurve);
    ObjectPooler_Old::SpawnFromPool(ObjectType_Old::SwitchParticle, transform().position(),
                                    glm::quat(1, 0, 0, 0), gameObject());
    currentTool = chosen;
}

void ToolSwitch::FixedUpdate() {
    if (isForceActive)
        rb->AddForce(glm::vec3(0.0f, 0.0f, axeClimbingForwardForceMagnitude), ForceMode::VelocityChange);
}
