/*
 * Plays short vibration pulses through a replaceable backend and counts them. LightImpact and
 * Warning both go through Play, which checks the enabled flag, counts the pulse and then passes
 * strength and duration to the backend if there is one. The SDL backend is only created here; it
 * has to be handed to SetBackend to take effect.
 */
#include "platform/device/Haptics.h"

#include <SDL.h>

#include <array>

namespace {
struct HapticsState {
    bool enabled = true;
    std::unique_ptr<HapticsBackend> backend;
    // Indexed by the HapticPulse value, so a further pulse kind needs a larger array.
    std::array<int, 2> played{};
};

HapticsState& State() {
    static HapticsState state;
    return state;
}

class SdlHaptics : public HapticsBackend {
public:
    SdlHaptics() {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
        initialised_ = true;
        if (SDL_NumHaptics() > 0) device_ = SDL_HapticOpen(0);
        // A device that cannot rumble is closed and treated as absent, which turns Pulse into a
        // no-op.
        if (device_ && SDL_HapticRumbleInit(device_) != 0) {
            SDL_HapticClose(device_);
            device_ = nullptr;
        }
    }
    ~SdlHaptics() override {
        // The device is closed before the subsystem it belongs to, which is released only if this
        // object's own start succeeded.
        if (device_) SDL_HapticClose(device_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    void Pulse(float strength, int milliseconds) override {
        if (device_) SDL_HapticRumblePlay(device_, strength, static_cast<Uint32>(milliseconds));
    }

private:
    bool initialised_ = false;
    SDL_Haptic* device_ = nullptr;
};
}  // namespace

void Haptics::SetEnabled(bool enabled) {
    State().enabled = enabled;
}
bool Haptics::enabled() {
    return State().enabled;
}
void Haptics::LightImpact() {
    Play(HapticPulse::LightImpact);
}
void Haptics::Warning() {
    Play(HapticPulse::Warning);
}

void Haptics::Play(HapticPulse pulse) {
    HapticsState& state = State();
    if (!state.enabled) return;
    // Counted before the backend is looked at, so counts rise without hardware, but not while
    // haptics are disabled.
    ++state.played[static_cast<size_t>(pulse)];
    if (!state.backend) return;
    if (pulse == HapticPulse::LightImpact)
        state.backend->Pulse(0.35f, 20);
    else
        state.backend->Pulse(0.8f, 120);
}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    // The previous backend is destroyed here; null leaves only the counting.
    State().backend = std::move(backend);
}
std::unique_ptr<HapticsBackend> Haptics::CreateSdlBackend() {
    return std::make_unique<SdlHaptics>();
}
int Haptics::playedCount(HapticPulse pulse) {
    return State().played[static_cast<size_t>(pulse)];
}
void Haptics::ResetCounts() {
    State().played = {};
}
