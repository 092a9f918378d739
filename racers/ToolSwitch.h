#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/CurveField.h"
#include "platform/tween/Tween.h"
#include "racers/ToolObject.h"

// A racer's tool holder: exactly one of its five tools is active, and only that one touches the
// track. It also carries the forward push that the climbing walls switch on.
class ToolSwitch : public Component {
public:
    Ref<GameObject> switchParticle;  // unused: the switch particle comes from the effect pooler
    std::vector<ToolObject> tools;   // by tool index: shoes, axe, hammer, pickaxe, oar
    ToolObject currentTool;
    float axeClimbingForwardForceMagnitude = 5.0f;
    Ref<Rigidbody> rb;  // the body on this object, taken in Awake
    bool isForceActive = false;
    glm::vec3 originalSize{1.0f, 1.0f, 1.0f};
    AnimationCurve scaleCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    float scaleTime = 0.2f;

    void Toolswitch(int index);
    void ActivateDeactivateForwardForce(bool shouldActivate) { isForceActive = shouldActivate; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void Fields(FieldVisitor& visit) override {
        visit("switchParticle", switchParticle);
        visit("tools", tools);
        visit("currentTool", currentTool);
        visit("axeClimbingForwardForceMagnitude", axeClimbingForwardForceMagnitude);
        visit("isForceActive", isForceActive);
        visit("originalSize", originalSize);
        visit("scaleCurve", scaleCurve);
        visit("scaleTime", scaleTime);
    }

private:
    Tween growIn_;
};
