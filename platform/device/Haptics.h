#pragma once

#include <memory>

// Plays a pulse on the device; the null backend does nothing.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void Pulse(float strength, int milliseconds) = 0;
};

enum class HapticPulse { LightImpact, Warning };

// The haptics layer: a global enable flag and two pulse kinds. Pulses are counted so that
// headless runs and tests can see them.
class Haptics {
public:
    static void SetEnabled(bool enabled);
    static bool enabled();
    static void LightImpact();
    static void Warning();
    static void Play(HapticPulse pulse);

    static void SetBackend(std::unique_ptr<HapticsBackend> backend);
    // Uses SDL's rumble on the first haptic device when there is one.
    static std::unique_ptr<HapticsBackend> CreateSdlBackend();
    static int playedCount(HapticPulse pulse);
    static void ResetCounts();
};
