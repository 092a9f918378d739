#pragma once

#include <chrono>

// Spaces frames out to a target rate when vertical sync does not: each frame is given a slot
// of 1 / rate seconds after the previous slot, so short waits do not add up to drift; a frame
// that runs over by more than a slot starts the schedule afresh instead of rushing to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // rate <= 0 paces nothing.
    void SetRate(double framesPerSecond);
    double rate() const { return rate_; }

    // How long to wait, at the end of a frame, before the next one begins; moves the schedule
    // on. Frames begin 1 / rate apart.
    Clock::duration NextWait(Clock::time_point now);

private:
    double rate_ = 0.0;
    bool started_ = false;
    Clock::time_point next_{};
};
