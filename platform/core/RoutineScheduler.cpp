/*
 * Runs coroutines in steps on behalf of components. Start takes over the coroutine frame and runs
 * it to its first wait; a co_await records in the promise what must happen next, and two kinds of
 * pass later ask IsDue which suspended routines to resume. routines_ holds the shared states,
 * while byOwner_ and the handles hold weak ones. Ending and removal are separate steps: a routine
 * is first marked finished, and its entry leaves routines_ in Sweep, so one that ends inside a
 * pass does not shift the list under the loop.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace {
// Ten steps of 0.1 add up to 0.9999999999999999 in double arithmetic, which would just miss a
// one-second wait without this margin.
constexpr double kTimeTolerance = 1e-9;

void BeginWait(Routine::Handle handle, RoutineWait::Kind kind) {
    RoutineScheduler& scheduler = Engine::Current().routines();
    RoutineWait& wait = handle.promise().wait;
    // The whole record is replaced, so a predicate or awaited routine of the previous wait does
    // not linger. Callers must therefore fill in until, predicate or other after this call.
    wait = RoutineWait{};
    wait.kind = kind;
    wait.frame = scheduler.clock().frameCount;
    wait.pass = scheduler.pass();
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle handle) const {
    BeginWait(handle, RoutineWait::Kind::ScaledSeconds);
    // The deadline is an absolute clock value. Zero or negative seconds still wait for a later
    // frame, because IsDue checks the frame before the time.
    handle.promise().wait.until = Engine::Current().clock().time + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle handle) const {
    BeginWait(handle, RoutineWait::Kind::RealSeconds);
    handle.promise().wait.until = Engine::Current().clock().realtime + seconds;
}

void NextFrame::await_suspend(Routine::Handle handle) const {
    BeginWait(handle, RoutineWait::Kind::NextFrame);
}
void EndOfFrame::await_suspend(Routine::Handle handle) const {
    BeginWait(handle, RoutineWait::Kind::EndOfFrame);
}

void WaitUntil::await_suspend(Routine::Handle handle) const {
    BeginWait(handle, RoutineWait::Kind::Until);
    handle.promise().wait.predicate = predicate;
}

Routine::Awaiter Routine::operator co_await() && {
    return Awaiter{{}, std::move(*this)};
}

// Returning false lets the awaiting routine go on without suspending. With no owner there is
// nothing to start the child on, so it is not run and its frame is freed with the awaiter.
bool Routine::Awaiter::await_suspend(Routine::Handle handle) {
    Component* owner = handle.promise().owner;
    if (!owner) return false;
    RoutineHandle child = owner->StartRoutine(std::move(routine));
    if (!child.running()) return false;  // finished at once: carry on without a frame's delay
    BeginWait(handle, RoutineWait::Kind::Routine);
    handle.promise().wait.other = child.state();
    // Set only after the child has taken its first step. A child that ends within that step has no
    // waiter yet, so Resume does not try to resume a routine that is still executing this await.
    if (auto state = child.state().lock()) state->waiter = handle.promise().self;
    return true;
}

RoutineHandle::Awaiter RoutineHandle::operator co_await() const {
    return Awaiter{{}, state_};
}

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle handle) const {
    if (!RoutineHandle(other).running()) return false;
    BeginWait(handle, RoutineWait::Kind::Routine);
    handle.promise().wait.other = other;
    // A state has room for one waiter, so a second routine awaiting the same handle replaces the
    // first. The replaced one is still resumed by a later frame pass, when IsDue sees that the
    // awaited routine no longer runs.
    if (auto state = other.lock()) state->waiter = handle.promise().self;
    return true;
}

bool RoutineHandle::running() const {
    auto state = state_.lock();
    return state && !state->finished;
}

void RoutineHandle::Stop() const {
    // A handle may outlive the engine; stopping through it then does nothing.
    if (auto state = state_.lock(); state && Engine::TryCurrent()) Engine::Current().routines().Stop(*state);
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine) return {};
    if (!owner.gameObject() || !owner.gameObject()->activeInHierarchy() || !owner.alive()) {
        Log::Error("a routine cannot start on " + owner.typeName() + " because \"" + owner.name() +
                   "\" is inactive");
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->handle.promise().owner = &owner;
    state->handle.promise().self = state;
    state->owner = &owner;
    state->ownerLife = owner.life();
    routines_.push_back(state);
    byOwner_[&owner].push_back(state);
    // The promise links and both lists must be filled before this first step, since the routine
    // may at once await a child, which reads owner and self, or stop itself. The returned handle
    // can therefore already read as not running.
    Resume(state);
    return RoutineHandle(state);
}

// A frame cannot be destroyed while its own code executes, so a routine that stops itself is only
// marked here, and Resume frees the frame once control comes back. A routine awaiting the stopped
// one is not resumed from here; the next frame pass finds it due.
void RoutineScheduler::Stop(RoutineState& state) {
    if (state.finished) return;
    state.finished = true;
    sweepNeeded_ = true;
    if (!state.running && state.handle) {
        state.handle.destroy();
        state.handle = {};
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    auto it = byOwner_.find(&owner);
    if (it == byOwner_.end()) return;
    // The list is taken out of the map first, because destroying a frame runs the destructors of
    // its locals, and those could reach byOwner_ again.
    std::vector<std::weak_ptr<RoutineState>> owned = std::move(it->second);
    byOwner_.erase(it);
    for (const auto& weak : owned)
        if (auto state = weak.lock()) Stop(*state);
}

void RoutineScheduler::StopEverything() {
    for (size_t i = 0; i < routines_.size(); ++i) Stop(*routines_[i]);
    byOwner_.clear();
    Sweep();
}

void RoutineScheduler::StopAllExcept(const std::function<bool(const Component&)>& keep) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineState& state = *routines_[i];
        // The life flag is tested before the owner is dereferenced; routines of destroyed owners
        // are stopped without asking keep.
        if (state.ownerLife && state.ownerLife->alive && keep(*state.owner)) continue;
        Stop(state);
    }
    Sweep();
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    // While this is set, Stop leaves the frame alone and Sweep keeps the entry.
    state->running = true;
    state->handle.resume();
    state->running = false;
    Routine::promise_type& promise = state->handle.promise();
    // An exception ends here as a log line. It is not passed to an awaiting routine, which goes on
    // as after a normal end. The owner is named only if it still lives, since the routine may have
    // destroyed it.
    if (promise.error) {
        std::string where = state->ownerLife->alive
                                ? state->owner->typeName() + " on \"" + state->owner->name() + "\""
                                : std::string("a destroyed component");
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error("routine of " + where + ": " + e.what());
        } catch (...) {
            Log::Error("routine of " + where + ": unknown error");
        }
        promise.error = nullptr;
        state->finished = true;
    }
    if (state->handle.done()) state->finished = true;
    if (state->finished) {
        state->handle.destroy();
        state->handle = {};
        sweepNeeded_ = true;
        // A routine awaiting this one goes on in the same frame, as if the two were one.
        if (auto waiter = state->waiter.lock();
            waiter && !waiter->finished && !waiter->running && waiter->ownerLife->alive)
            Resume(waiter);
    }
}

// Example: a routine resumed in frame pass 7 that awaits EndOfFrame stores pass 7, so pass 8, at
// the end of the same frame, resumes it. If it awaits EndOfFrame again there, it stores 8 and is
// not due until a later end-of-frame pass. The other kinds also need a later frame number, so a
// wait begun in frame 10 is first considered in frame 11.
bool RoutineScheduler::IsDue(const RoutineState& state, bool endOfFrame) const {
    const RoutineWait& wait = state.handle.promise().wait;
    if (wait.pass >= pass_) return false;
    if (endOfFrame) return wait.kind == RoutineWait::Kind::EndOfFrame;
    if (wait.frame >= clock_.frameCount) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::NextFrame:
            return true;
        // The small tolerance keeps rounding in the summed frame times from costing a frame.
        case RoutineWait::Kind::ScaledSeconds:
            return clock_.time + kTimeTolerance >= wait.until;
        case RoutineWait::Kind::RealSeconds:
            return clock_.realtime + kTimeTolerance >= wait.until;
        case RoutineWait::Kind::Until:
            return !wait.predicate || wait.predicate();
        case RoutineWait::Kind::Routine:
            return !RoutineHandle(wait.other).running();
        default:
            return false;
    }
}

void RoutineScheduler::ResumeFramePass() {
    ++pass_;
    // The count is fixed before the loop, so routines started during the pass are not visited by
    // it. Indexing and the copied shared_ptr stay valid when such a start makes the vector
    // reallocate.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineState> state = routines_[i];
        if (state->finished || state->running) continue;
        if (!state->ownerLife->alive) {
            Stop(*state);
            continue;
        }
        bool due = false;
        try {
            due = IsDue(*state, false);
        } catch (const std::exception& e) {
            Log::Error("routine of " + state->owner->typeName() + " on \"" + state->owner->name() +
                       "\": its wait condition failed: " + e.what());
            // A routine whose predicate threw is ended, otherwise the same error would be logged
            // every frame.
            Stop(*state);
            continue;
        }
        if (due) Resume(state);
    }
    Sweep();
}

void RoutineScheduler::ResumeEndOfFramePass() {
    ++pass_;
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineState> state = routines_[i];
        // Routines of destroyed owners are only skipped here; the next frame pass stops them.
        if (state->finished || state->running || !state->ownerLife->alive) continue;
        if (IsDue(*state, true)) Resume(state);
    }
    Sweep();
}

// Erasing from routines_ comes first because it drops the shared pointers, which is what makes the
// weak entries in byOwner_ expire. An entry that is finished but still running is kept; Resume
// sets sweepNeeded_ again when it frees the frame.
void RoutineScheduler::Sweep() {
    if (!sweepNeeded_) return;
    sweepNeeded_ = false;
    std::erase_if(routines_,
                  [](const std::shared_ptr<RoutineState>& s) { return s->finished && !s->running; });
    for (auto it = byOwner_.begin(); it != byOwner_.end();) {
        std::erase_if(it->second, [](const std::weak_ptr<RoutineState>& s) { return s.expired(); });
        it = it->second.empty() ? byOwner_.erase(it) : std::next(it);
    }
}

// Finished entries can remain until the next Sweep, so the list's size would count too many.
size_t RoutineScheduler::activeCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->finished; }));
}
