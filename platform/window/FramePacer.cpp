#include "platform/window/FramePacer.h"

void FramePacer::SetRate(double framesPerSecond) {
    if (framesPerSecond == rate_) return;
    rate_ = framesPerSecond;
    started_ = false;
}

FramePacer::Clock::duration FramePacer::NextWait(Clock::time_point now) {
    if (rate_ <= 0.0) return Clock::duration::zero();
    auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate_));
    // The first frame, or one that ran over by more than a slot: start the schedule from now.
    if (!started_ || now > next_ + slot) {
        started_ = true;
        next_ = now + slot;
        return Clock::duration::zero();
    }
    Clock::duration wait = next_ > now ? next_ - now : Clock::duration::zero();
    next_ += slot;
    return wait;
}
