/*
 * Forwards each call to the current engine's clock and keeps no state of its own. Time totals are
 * held as doubles and narrowed to float only on return, so rounding does not build up in them.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

const FrameClock& Time::clock() {
    return Engine::Current().clock();
}

float Time::deltaTime() {
    const FrameClock& c = clock();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}

float Time::unscaledDeltaTime() {
    return clock().unscaledDeltaTime;
}
float Time::time() {
    return static_cast<float>(clock().time);
}
float Time::unscaledTime() {
    return static_cast<float>(clock().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(clock().realtime);
}
float Time::timeScale() {
    return clock().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative scales are stored as 0: -0.5 becomes 0, while 2 stays 2.
    Engine::Current().clock().timeScale = scale < 0.0f ? 0.0f : scale;
}
float Time::fixedDeltaTime() {
    return clock().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    Engine::Current().clock().fixedDeltaTime = seconds;
}
long Time::frameCount() {
    return clock().frameCount;
}
