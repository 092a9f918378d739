#pragma once

// The three clocks of one frame: scaled game time, unscaled frame time and real time. When the
// clock is simulated (headless runs and tests) real time advances by the simulated deltas.
struct FrameClock {
    long frameCount = 0;
    double time = 0.0;          // scaled game time
    double unscaledTime = 0.0;  // sum of unscaled frame deltas
    double realtime = 0.0;      // real seconds since start-up
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 1.0f / 150.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

// Read access to the running engine's clock, in the style game code expects.
class Time {
public:
    // Inside a physics step this is the physics step length.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static long frameCount();
    static const FrameClock& clock();
};
