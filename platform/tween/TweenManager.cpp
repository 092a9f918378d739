/*
 * Owns the tweens and moves them forward, once per physics step or frame. New tweens wait in
 * joining_ until the next Run takes them into tweens_; Advance then counts down the delay,
 * captures the start value, applies the eased value and runs callbacks. Getters, setters and
 * callbacks go through Guarded, which logs an exception and ends that tween alone. Ending a tween
 * only sets flags in its status; Sweep erases it later, once busy_ shows that no walk or user code
 * is in progress.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {

// Frame and step lengths are floats, and some add up to a hair under round numbers (50 frames of
// 1/50 s make 0.99999998 s); without this slack such a tween would end one update late.
constexpr double kTimeSlack = 1e-5;

// Negative and NaN lengths become 0, so a tween's clock cannot run backwards.
double Seconds(float seconds) {
    return seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
}

// This form gives exactly a at p = 0 and exactly b at p = 1 for finite values. Back, Elastic and
// curves may pass a p outside 0 to 1, which extrapolates.
float Mix(float a, float b, float p) {
    return a * (1.0f - p) + b * p;
}
glm::vec3 Mix(const glm::vec3& a, const glm::vec3& b, float p) {
    return a * (1.0f - p) + b * p;
}
glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float p) {
    return a * (1.0f - p) + b * p;
}
glm::quat Mix(const glm::quat& a, const glm::quat& b, float p) {
    // Exact ends: slerp may hand back the negated quaternion, which reads as a different value.
    if (p == 0.0f) return a;
    if (p == 1.0f) return b;
    return glm::slerp(a, b, p);
}

template <class T>
const char* ValueName();
template <>
const char* ValueName<float>() {
    return "float";
}
template <>
const char* ValueName<glm::vec3>() {
    return "vec3";
}
template <>
const char* ValueName<glm::quat>() {
    return "quat";
}
template <>
const char* ValueName<glm::vec4>() {
    return "vec4";
}

template <class T>
struct ValueTween final : TweenState {
    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T start{};
    T end{};
    // Set by From; wins over the getter when the tween begins.
    std::optional<T> from;

    void Capture() override {
        if (from) {
            start = *from;
            return;
        }
        // Thrown inside Guarded, so it is logged and ends the tween rather than reaching the game
        // loop.
        if (!getter) throw std::invalid_argument("no getter and no From value");
        start = getter();
    }
    void Apply(float p) override { setter(Mix(start, end, p)); }
    bool SetFrom(const TweenValue& value) override {
        const T* typed = std::get_if<T>(&value);
        if (!typed) return false;
        from = *typed;
        // Capture has already run, so the new start must be put in place directly to affect the
        // next Apply.
        if (started) start = *typed;
        return true;
    }
    const char* valueName() const override { return ValueName<T>(); }
};

// A tween with nothing to move: its wait is the delay and its action sits in onComplete. With a
// duration of 0 it finishes in the update that ends the delay, unless it was set to loop forever.
struct CallTween final : TweenState {
    void Capture() override {}
    void Apply(float) override {}
    bool SetFrom(const TweenValue&) override { return false; }
    const char* valueName() const override { return "delayed call"; }
};

template <class T>
std::shared_ptr<TweenState> MakeValueTween(std::function<T()> getter, std::function<void(const T&)> setter,
                                           const T& endValue) {
    // An empty setter fails at once in the caller, but an empty getter is let through, since a
    // From chained later can replace it.
    if (!setter) throw std::invalid_argument("TweenManager::To: the setter is empty");
    auto state = std::make_shared<ValueTween<T>>();
    state->getter = std::move(getter);
    state->setter = std::move(setter);
    state->end = endValue;
    return state;
}

std::string Describe(const TweenState& state) {
    // The raw target pointer may dangle once the target has died, so the life record is checked
    // before the casts touch it.
    if (!state.target || !state.life || !state.life->alive) return {};
    if (auto* object = dynamic_cast<const GameObject*>(state.target)) return " on \"" + object->name() + "\"";
    if (auto* component = dynamic_cast<const Component*>(state.target)) {
        std::string where = " on " + component->typeName();
        if (component->gameObject()) where += " \"" + component->name() + "\"";
        return where;
    }
    return {};
}

}  // namespace

// busy_ is raised and not lowered again, so calls made while captures are destroyed cannot start a
// Sweep.
TweenManager::~TweenManager() {
    // Callbacks freed below may hold handles; make them inert before anything is destroyed.
    ++busy_;
    for (const auto* list : {&tweens_, &joining_})
        for (const auto& state : *list) state->status->finished = true;
    // Both lists are gathered in a local first, so the states are released by doomed.clear() and
    // not while a member list is being changed.
    std::vector<std::shared_ptr<TweenState>> doomed = std::move(tweens_);
    doomed.insert(doomed.end(), joining_.begin(), joining_.end());
    joining_.clear();
    doomed.clear();
}

Tween TweenManager::To(Object& target, std::function<float()> getter,
                       std::function<void(const float&)> setter, float endValue, float duration) {
    return Add(MakeValueTween<float>(std::move(getter), std::move(setter), endValue), &target, duration);
}

Tween TweenManager::To(Object& target, std::function<glm::vec3()> getter,
                       std::function<void(const glm::vec3&)> setter, glm::vec3 endValue, float duration) {
    return Add(MakeValueTween<glm::vec3>(std::move(getter), std::move(setter), endValue), &target, duration);
}

Tween TweenManager::To(Object& target, std::function<glm::quat()> getter,
                       std::function<void(const glm::quat&)> setter, glm::quat endValue, float duration) {
    return Add(MakeValueTween<glm::quat>(std::move(getter), std::move(setter), endValue), &target, duration);
}

Tween TweenManager::To(Object& target, std::function<glm::vec4()> getter,
                       std::function<void(const glm::vec4&)> setter, glm::vec4 endValue, float duration) {
    return Add(MakeValueTween<glm::vec4>(std::move(getter), std::move(setter), endValue), &target, duration);
}

// Has no target, so it carries no life record and counts as alive until it runs or is killed.
Tween TweenManager::DelayedCall(float delay, std::function<void()> callback, bool realTime) {
    auto state = std::make_shared<CallTween>();
    state->delayedCall = true;
    state->delay = Seconds(delay);
    state->update = realTime ? TweenUpdate::RealTime : TweenUpdate::Normal;
    // An empty callback still waits, so that the handle reports it like any other call.
    if (callback) state->onComplete.push_back(std::move(callback));
    return Add(std::move(state), nullptr, 0.0f);
}

// Calls neither getter nor setter; the tween first acts in a later Run, which leaves time for
// chained setters. The life record is stored beside the raw pointer because it can still be asked
// after the target is gone.
Tween TweenManager::Add(std::shared_ptr<TweenState> state, Object* target, float duration) {
    state->manager = this;
    if (target) {
        state->life = target->life();
        state->target = target;
    }
    state->duration = Seconds(duration);
    // Made before the push, which moves `state` away.
    Tween handle(state, state->status);
    joining_.push_back(std::move(state));
    return handle;
}

// Holds shared pointers, so the states survive and the walk stays valid while killing sweeps the
// real lists or callbacks add tweens.
std::vector<std::shared_ptr<TweenState>> TweenManager::Snapshot() const {
    std::vector<std::shared_ptr<TweenState>> all;
    all.reserve(tweens_.size() + joining_.size());
    for (const auto* list : {&tweens_, &joining_})
        for (const auto& state : *list)
            if (!state->status->finished) all.push_back(state);
    return all;
}

int TweenManager::Kill(const Object& target, bool complete) {
    int count = 0;
    // Completing runs callbacks that may start new tweens on the same target; those live on.
    for (const auto& state : Snapshot()) {
        // Targets are matched by life record. The finished flag is read again because a callback
        // run for an earlier entry may have ended this one.
        if (state->life.get() != target.life().get() || state->status->finished) continue;
        Kill(*state, complete);
        ++count;
    }
    Sweep();
    return count;
}

void TweenManager::KillAll(bool complete) {
    for (const auto& state : Snapshot()) Kill(*state, complete);
    Sweep();
}

void TweenManager::Kill(TweenState& state, bool complete) {
    // Makes a second Kill harmless: OnComplete cannot run twice.
    if (state.status->finished) return;
    if (complete)
        CompleteNow(state);
    else
        Finish(state, false);
    Sweep();
}

int TweenManager::activeCount() const {
    int count = 0;
    // Tweens still waiting to join count too; ended or orphaned ones that are not yet swept do
    // not.
    for (const auto* list : {&tweens_, &joining_})
        for (const auto& state : *list)
            if (!state->status->finished && TargetAlive(*state)) ++count;
    return count;
}

void TweenManager::UpdatePhysics(float step) {
    // Physics tweens use a single clock, so the step stands in for both deltas.
    Run(true, step, step);
}

void TweenManager::UpdateFrame(float scaledDelta, float unscaledDelta) {
    Run(false, scaledDelta, unscaledDelta);
}

void TweenManager::Run(bool physicsStep, float scaledDelta, float unscaledDelta) {
    tweens_.insert(tweens_.end(), std::make_move_iterator(joining_.begin()),
                   std::make_move_iterator(joining_.end()));
    // Moving left null pointers behind, which other walks over joining_ would dereference, so they
    // go before any user code runs.
    joining_.clear();
    ++busy_;
    // Tweens made from here on wait in joining_, so the list does not move under this walk.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenState& state = *tweens_[i];
        // Physics tweens move in physics runs alone, and the other two kinds in frame runs alone.
        if (state.status->finished || (state.update == TweenUpdate::Physics) != physicsStep) continue;
        if (!TargetAlive(state)) {
            Finish(state, false);
            continue;
        }
        Advance(state, Seconds(state.update == TweenUpdate::RealTime ? unscaledDelta : scaledDelta));
    }
    --busy_;
    Sweep();
}

// Takes one tween forward by delta seconds, which may cover the end of the delay and several loops
// at once.
void TweenManager::Advance(TweenState& state, double delta) {
    if (!state.started) {
        state.delayElapsed += delta;
        if (state.delayElapsed + kTimeSlack < state.delay) return;
        // Time beyond the delay is played straight away: with a delay of 1 and steps of 0.4, the
        // third step reaches 1.2 and plays 0.2. The slack can let the delay end a hair early,
        // hence the floor at 0.
        delta = std::max(0.0, state.delayElapsed - state.delay);
        if (!Begin(state)) return;
    }

    const long long plays = state.loops < 0 ? -1 : std::max(state.loops, 1);
    bool done = false;
    if (state.duration <= 0.0) {
        // Nothing to play: land on the final value at once (an endless one sits on the end).
        done = plays > 0;
        // The last loop's number decides the direction, so a two-loop Yoyo of no length lands on
        // its start value.
        state.loop = done ? plays - 1 : 0;
        state.position = 0.0;
    } else {
        state.position += delta;
        state.status->elapsed += delta;
        // Loop ends passed in this step. With duration 1, three loops and loop 0, position 2.5
        // gives cycles 2 and restarts 2, so play goes on in loop 2 at 0.5. Position 3.1 gives
        // cycles 3, more than the restarts left, so the tween is done and held at its end.
        const double cycles = std::floor((state.position + kTimeSlack) / state.duration);
        if (cycles >= 1.0) {
            const double restarts = plays < 0 ? cycles : static_cast<double>(plays - 1 - state.loop);
            if (cycles > restarts) {
                done = true;
                state.loop = plays - 1;
                state.position = state.duration;
                state.status->elapsed = state.duration * static_cast<double>(plays);
            } else {
                // An endless loop keeps only the parity, which is all a yoyo needs.
                state.loop = plays < 0 ? (state.loop + static_cast<long long>(std::fmod(cycles, 2.0))) % 2
                                       : state.loop + static_cast<long long>(cycles);
                // The slack may count a loop just before its end, which would leave a tiny
                // negative position.
                state.position = std::max(0.0, state.position - cycles * state.duration);
            }
        }
    }

    if (!ApplyAt(state, state.duration > 0.0 ? state.position : state.duration, state.loop % 2 == 1)) return;
    RunCallbacks(state, state.onUpdate, "OnUpdate");
    // An OnUpdate may have killed or completed the tween itself.
    if (!done || state.status->finished) return;
    // Marked before the callbacks, so isComplete is already true inside OnComplete and a Kill from
    // there does nothing.
    Finish(state, true);
    RunCallbacks(state, state.onComplete, state.delayedCall ? "delayed call" : "OnComplete");
}

// Skips any remaining delay and loops without running OnUpdate. An unstarted tween still captures
// its start, because an even number of Yoyo loops ends there. An endless tween is treated as a
// single play and ends on its end value.
void TweenManager::CompleteNow(TweenState& state) {
    if (!TargetAlive(state)) {
        Finish(state, false);
        return;
    }
    if (!state.started && !Begin(state)) return;
    const long long plays = state.loops < 0 ? 1 : std::max(state.loops, 1);
    state.loop = plays - 1;
    state.position = state.duration;
    state.status->elapsed = state.duration * static_cast<double>(plays);
    if (!ApplyAt(state, state.duration, state.loop % 2 == 1)) return;
    Finish(state, true);
    RunCallbacks(state, state.onComplete, state.delayedCall ? "delayed call" : "OnComplete");
}

// `started` is set after a successful capture; on failure Guarded has already finished the tween,
// so callers just return.
bool TweenManager::Begin(TweenState& state) {
    if (!Guarded(state, "getter", [&] { state.Capture(); })) return false;
    state.started = true;
    return true;
}

// Returns false when the tween has been finished here, by a failing setter or a dead target;
// callers must then run no callbacks.
bool TweenManager::ApplyAt(TweenState& state, double position, bool backwards) {
    if (state.delayedCall) return true;
    if (backwards && state.loopType != LoopType::Yoyo) backwards = false;
    float t =
        state.duration > 0.0 ? static_cast<float>(std::clamp(position / state.duration, 0.0, 1.0)) : 1.0f;
    // Reversed before easing, so the way back retraces the same path: a quarter into a backward
    // InQuad play, t is 0.75 and the progress 0.5625.
    if (backwards) t = 1.0f - t;
    float eased = 0.0f;
    if (state.curve) {
        // Curves are usually drawn over 0..1; a longer one is stretched over the tween.
        const float span = state.curve->Keys().back().time;
        // With a last key at time 2, t = 0.25 reads the curve at 0.5. If the last key is at 0 or
        // earlier there is nothing to stretch, and t is used as it is.
        eased = state.curve->Evaluate(span > 0.0f ? t * span : t);
    } else {
        eased = EaseValue(state.ease, t);
    }
    if (!Guarded(state, "setter", [&] { state.Apply(eased); })) return false;
    // The setter itself may have destroyed the target.
    if (TargetAlive(state)) return true;
    Finish(state, false);
    return false;
}

void TweenManager::RunCallbacks(TweenState& state, std::vector<std::function<void()>>& callbacks,
                                const char* what) {
    // OnComplete callbacks run on a tween that is already finished, so the finished check below
    // must stop the rest of the list for OnUpdate alone.
    const bool completing = state.status->complete;
    // By index: a callback may add another to this same list.
    for (size_t i = 0; i < callbacks.size(); ++i) {
        if (!TargetAlive(state)) {
            Finish(state, false);
            return;
        }
        if (!callbacks[i]) continue;
        // A copy, so that the running callback survives whatever it does to the list.
        const std::function<void()> callback = callbacks[i];
        // A callback that throws also cancels those after it.
        if (!Guarded(state, what, callback)) return;
        if (!completing && state.status->finished) return;
    }
}

bool TweenManager::Guarded(TweenState& state, const char* what, const std::function<void()>& call) {
    // While user code runs, a Kill made from it marks tweens but erases none.
    ++busy_;
    std::string error;
    try {
        call();
    } catch (const std::exception& e) {
        error = e.what();
        // An empty string means success below, so an exception without a message needs some text.
        if (error.empty()) error = "exception";
    } catch (...) {
        error = "unknown error";
    }
    --busy_;
    if (error.empty()) return true;
    Log::Error("tween " + std::string(what) + Describe(state) + ": " + error);
    Finish(state, false);
    return false;
}

bool TweenManager::TargetAlive(const TweenState& state) const {
    return !state.life || state.life->alive;
}

// The first ending wins: later calls change neither flag.
void TweenManager::Finish(TweenState& state, bool complete) {
    // A tween that completed stays complete, even when its OnComplete then fails.
    if (state.status->finished) return;
    state.status->finished = true;
    state.status->complete = complete;
}

void TweenManager::Sweep() {
    // Skipped sweeps lose nothing, as the flags stay set and Run sweeps again when its walk is
    // over.
    if (busy_ > 0) return;
    auto finished = [](const std::shared_ptr<TweenState>& state) { return state->status->finished; };
    std::erase_if(tweens_, finished);
    std::erase_if(joining_, finished);
}
