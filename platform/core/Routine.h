#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class Component;
struct RoutineState;

// What a suspended routine waits for. Each wait names its clock.
struct RoutineWait {
    enum class Kind { None, NextFrame, ScaledSeconds, RealSeconds, Until, EndOfFrame, Routine };
    Kind kind = Kind::None;
    long frame = 0;      // frame in which the wait began; frame waits resume in a later one
    long pass = 0;       // resume pass in which the wait began; never resumed by that same pass
    double until = 0.0;  // clock value to reach
    std::function<bool()> predicate;
    std::weak_ptr<RoutineState> other;
};

// The return type of a timed routine (a C++20 coroutine). Start it with Component::StartRoutine.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Component* owner = nullptr;  // set when started; nested routines start on the same owner
        std::weak_ptr<RoutineState> self;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();  // a routine that was never started frees its frame
    }

    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // `co_await SubRoutine()` starts it on the same component and waits until it ends.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    Handle handle_;
};

// A weak handle of a started routine: stopping a finished or destroyed routine does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool running() const;
    void Stop() const;
    explicit operator bool() const { return running(); }
    const std::weak_ptr<RoutineState>& state() const { return state_; }

    struct Awaiter;
    Awaiter operator co_await() const;

private:
    std::weak_ptr<RoutineState> state_;
};

struct WaitAwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Waits seconds of scaled game time (slowed by the time scale; held at scale 0).
struct WaitSeconds : WaitAwaiterBase {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle handle) const;
};

// Waits seconds of real (unscaled) time.
struct WaitRealSeconds : WaitAwaiterBase {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle handle) const;
};

// Waits until the routine pass of the next frame.
struct NextFrame : WaitAwaiterBase {
    void await_suspend(Routine::Handle handle) const;
};

// Waits until the end of this frame, after rendering.
struct EndOfFrame : WaitAwaiterBase {
    void await_suspend(Routine::Handle handle) const;
};

// Checks the predicate once per frame, from the next frame on, and resumes when it holds.
struct WaitUntil : WaitAwaiterBase {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(Routine::Handle handle) const;
};

struct Routine::Awaiter : WaitAwaiterBase {
    Routine routine;
    bool await_suspend(Routine::Handle handle);
};

struct RoutineHandle::Awaiter : WaitAwaiterBase {
    std::weak_ptr<RoutineState> other;
    bool await_suspend(Routine::Handle handle) const;
};
