#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/core/Object.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

// What a Tween handle can still see after the manager has dropped the tween.
struct TweenStatus {
    bool finished = false;  // completed, killed or orphaned; never moves again
    bool complete = false;
    double elapsed = 0.0;
};

class TweenManager;

using TweenValue = std::variant<float, glm::vec3, glm::quat, glm::vec4>;

// The manager's record of one tween; game code holds a Tween handle instead.
struct TweenState {
    virtual ~TweenState() = default;
    // Reads the start value from the target unless From gave one.
    virtual void Capture() = 0;
    // Sets the target to the value at eased progress p (0 = start, 1 = end; may overshoot).
    virtual void Apply(float p) = 0;
    // False when the value's type is not the tween's.
    virtual bool SetFrom(const TweenValue& start) = 0;
    virtual const char* valueName() const = 0;

    TweenManager* manager = nullptr;
    std::shared_ptr<Life> life;      // the target's; none for delayed calls
    const Object* target = nullptr;  // only for naming it in errors, and only while life is alive
    std::shared_ptr<TweenStatus> status = std::make_shared<TweenStatus>();

    Ease ease = Ease::OutQuad;
    std::optional<AnimationCurve> curve;
    TweenUpdate update = TweenUpdate::Normal;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // negative: forever
    double duration = 0.0;
    double delay = 0.0;
    double delayElapsed = 0.0;
    double position = 0.0;  // time into the current loop
    long long loop = 0;     // loops played out so far
    bool started = false;   // delay over, start value read
    bool delayedCall = false;
    std::vector<std::function<void()>> onComplete;
    std::vector<std::function<void()>> onUpdate;
};

// Runs every tween and delayed call of the engine. A new tween joins at the next update after it
// is made, so one started from a tween callback never runs in the pass that started it.
class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Animates a value of `target` from what getter returns when the tween begins to move (after
    // its delay) to endValue over duration seconds, eased OutQuad by default. The tween dies
    // silently with its target. Negative or NaN durations count as 0: the value jumps to the end at
    // the first update.
    Tween To(Object& target, std::function<float()> getter, std::function<void(const float&)> setter,
             float endValue, float duration);
    Tween To(Object& target, std::function<glm::vec3()> getter, std::function<void(const glm::vec3&)> setter,
             glm::vec3 endValue, float duration);
    // Rotations take the shorter way (spherical interpolation).
    Tween To(Object& target, std::function<glm::quat()> getter, std::function<void(const glm::quat&)> setter,
             glm::quat endValue, float duration);
    // Colours and other four-component values, component by component.
    Tween To(Object& target, std::function<glm::vec4()> getter, std::function<void(const glm::vec4&)> setter,
             glm::vec4 endValue, float duration);

    // Runs callback once after delay seconds, of real time by default (unaffected by the time
    // scale) or of game time; never inside this call, even with no delay. KillAll stops it too.
    Tween DelayedCall(float delay, std::function<void()> callback, bool realTime = true);

    // Kills (or completes) every tween of the target; returns how many.
    int Kill(const Object& target, bool complete = false);
    void KillAll(bool complete = false);
    int activeCount() const;

    // Called by the engine: physics tweens once per physics step, the others once per frame
    // (normal ones on scaled time, real-time ones and real-time delayed calls on unscaled time).
    void UpdatePhysics(float step);
    void UpdateFrame(float scaledDelta, float unscaledDelta);

private:
    friend class Tween;
    void Kill(TweenState& state, bool complete);
    Tween Add(std::shared_ptr<TweenState> state, Object* target, float duration);
    void Run(bool physicsStep, float scaledDelta, float unscaledDelta);
    void Advance(TweenState& state, double delta);
    void CompleteNow(TweenState& state);
    bool Begin(TweenState& state);
    bool ApplyAt(TweenState& state, double position, bool backwards);
    void RunCallbacks(TweenState& state, std::vector<std::function<void()>>& callbacks, const char* what);
    bool Guarded(TweenState& state, const char* what, const std::function<void()>& call);
    bool TargetAlive(const TweenState& state) const;
    void Finish(TweenState& state, bool complete);
    std::vector<std::shared_ptr<TweenState>> Snapshot() const;
    void Sweep();

    std::vector<std::shared_ptr<TweenState>> tweens_;
    std::vector<std::shared_ptr<TweenState>> joining_;  // made since the last update began
    int busy_ = 0;  // depth of manager calls into game code; no sweeping while above 0
};
