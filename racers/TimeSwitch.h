#pragma once

#include <glm/glm.hpp>

#include "core/Singleton.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/CurveField.h"

// Owns the game's time scale: eases it toward a target at a rate that itself follows one of two
// designer curves, one for slowing down and one for speeding up. The physics step follows the
// scale so that there are 150 physics steps per real second at every scale.
class TimeSwitch : public Singleton<TimeSwitch> {
public:
    float currentTime = 1.0f;
    float targetTime = 1.0f;
    float changeSpeed = 2.0f;
    float StartVal = 1.0f;
    float ChangeValue = 0.25f;
    glm::vec2 SlowTime{2.0f, 2.0f};  // easing rate at the start and at the end of a slow-down
    float timeToSlowTime = 0.0f;
    AnimationCurve SlowTimeCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    glm::vec2 FasterTime{2.0f, 2.0f};  // the same for a speed-up
    float timeToFaster = 0.0f;
    AnimationCurve fasterCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    RoutineHandle routine;

    void ChangeTarget(float target);
    void Change();

    void Awake() override;
    void Update() override;

    void Fields(FieldVisitor& visit) override {
        visit("currentTime", currentTime);
        visit("targetTime", targetTime);
        visit("changeSpeed", changeSpeed);
        visit("StartVal", StartVal);
        visit("ChangeValue", ChangeValue);
        visit("SlowTime", SlowTime);
        visit("timeToSlowTime", timeToSlowTime);
        visit("SlowTimeCurve", SlowTimeCurve);
        visit("FasterTime", FasterTime);
        visit("timeToFaster", timeToFaster);
        visit("fasterCurve", fasterCurve);
    }

    static constexpr float kPhysicsStepAtScale1 = 0.0066666664f;

private:
    Routine ChangeTimeChangeSpeed(float start, float end, float time, AnimationCurve curve);
};
