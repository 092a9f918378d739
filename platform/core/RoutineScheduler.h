#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

struct FrameClock;

struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::shared_ptr<Life> ownerLife;
    bool running = false;
    bool finished = false;
    std::weak_ptr<RoutineState> waiter;  // a routine that awaits this one, resumed as it ends
};

// Runs every started routine: resumed once per frame after the frame hooks, and once more at
// the end of the frame for those waiting for it. Finished and stopped routines are freed at once
// unless they are on the stack, then right after they suspend.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameClock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineState& state);
    void StopAll(const Component& owner);
    void StopEverything();
    // Stops every routine but those whose owner is alive and kept.
    void StopAllExcept(const std::function<bool(const Component&)>& keep);

    void ResumeFramePass();
    void ResumeEndOfFramePass();

    size_t activeCount() const;
    const FrameClock& clock() const { return clock_; }
    long pass() const { return pass_; }

private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    bool IsDue(const RoutineState& state, bool endOfFrame) const;
    void Sweep();

    const FrameClock& clock_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    // The routines of each component, so that deactivating an object does not scan them all.
    std::unordered_map<const Component*, std::vector<std::weak_ptr<RoutineState>>> byOwner_;
    long pass_ = 1;
    bool sweepNeeded_ = false;
};
