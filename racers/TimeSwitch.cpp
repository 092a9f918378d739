/*
 * Eases the game's time scale toward a target on each Update. ChangeTarget sets the target and
 * starts a routine that ramps the easing speed, while Change only flips the target between two
 * values.
 */
#include "racers/TimeSwitch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace {
float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

void TimeSwitch::Awake() {
    Time::SetTimeScale(StartVal);
    // The physics step shrinks with the time scale, so slowed motion keeps the same number of
    // steps per real second.
    Time::SetFixedDeltaTime(Time::timeScale() * kPhysicsStepAtScale1);
    currentTime = targetTime = StartVal;
}

void TimeSwitch::Update() {
    if (std::fabs(currentTime - targetTime) > 0.005f) {
        // Covers a share of the remaining gap: from 1 toward 0.2, with a delta of 0.02 and
        // changeSpeed 5, the scale becomes 0.92.
        currentTime = Lerp(currentTime, targetTime, Time::deltaTime() * changeSpeed);
        Time::SetTimeScale(currentTime);
        Time::SetFixedDeltaTime(Time::timeScale() * kPhysicsStepAtScale1);
    } else if (currentTime != targetTime) {
        // The last few thousandths are snapped; the physics step keeps its last value.
        currentTime = targetTime;
        Time::SetTimeScale(currentTime);
    }
}

void TimeSwitch::ChangeTarget(float target) {
    if (routine) StopRoutine(routine);
    // Compares with the old target, so targetTime may only be assigned afterwards.
    if (target > targetTime)
        routine = StartRoutine(ChangeTimeChangeSpeed(FasterTime.x, FasterTime.y, timeToFaster, fasterCurve));
    else
        routine = StartRoutine(ChangeTimeChangeSpeed(SlowTime.x, SlowTime.y, timeToSlowTime, SlowTimeCurve));
    targetTime = target;
}

void TimeSwitch::Change() {
    targetTime = targetTime == StartVal ? ChangeValue : StartVal;
}

Routine TimeSwitch::ChangeTimeChangeSpeed(float start, float end, float time, AnimationCurve curve) {
    float elapsed = 0.0f;
    while (true) {
        // Tested before the division below, so a time of zero sets the end speed at once.
        if (elapsed >= time) {
            changeSpeed = end;
            co_return;
        }
        elapsed += Time::deltaTime();
        changeSpeed = Lerp(start, end, curve.Evaluate(elapsed / time));
        co_await EndOfFrame{};
    }
}
