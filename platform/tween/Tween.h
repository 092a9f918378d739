#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/tween/Ease.h"

class AnimationCurve;
struct TweenState;
struct TweenStatus;

// Which clock drives a tween: scaled game time, real (unscaled) frame time, or the physics step.
enum class TweenUpdate { Normal, RealTime, Physics };

// Restart plays every loop from the start value; Yoyo plays every second loop backwards.
enum class LoopType { Restart, Yoyo };

// A weak handle to a running tween. Copies share the tween; the handle never keeps it alive, and
// on a tween that has finished, been killed or lost its target every setter does nothing.
// Setters are meant to be chained right after the tween is made, before its first update:
//   tweens.To(...).SetDelay(1).SetEase(Ease::Linear).OnComplete([] { ... });
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // A designer curve replaces the ease: its time axis is stretched over the tween (key times
    // 0..1 are the usual form) and its value is the progress, so a curve may end off 1.
    // An empty curve is refused with a warning and the ease stays.
    Tween& SetEase(const AnimationCurve& curve);
    // Seconds, on the tween's own clock, before it reads its start value and begins to move.
    // Has no effect once the tween is moving. Negative counts as none.
    Tween& SetDelay(float seconds);
    Tween& SetUpdate(TweenUpdate update);
    // Total number of plays; -1 (any negative) loops forever, 0 and 1 play once.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The start value to use instead of reading the target; it is applied when the tween begins
    // to move (after its delay). The type must match the tween's, else std::invalid_argument.
    Tween& From(float start);
    Tween& From(const glm::vec3& start);
    Tween& From(const glm::quat& start);
    Tween& From(const glm::vec4& start);
    // Callbacks add up: each OnComplete runs once, in order, when the tween ends by playing out,
    // by Complete() or by Kill(true); never when it is killed plainly or its target dies.
    Tween& OnComplete(std::function<void()> callback);
    // Runs after every update that moved the value.
    Tween& OnUpdate(std::function<void()> callback);

    // Waiting, delaying or moving: not yet finished, killed or orphaned by its target.
    bool isActive() const;
    // Ended by playing out, Complete() or Kill(true); stays true after the tween is gone.
    bool isComplete() const;
    // Seconds played after the delay, over all loops so far.
    float elapsed() const;

    // Stops the tween where it is; with complete, jumps to the end and runs OnComplete instead.
    void Kill(bool complete = false);
    // Jumps to the final value and runs OnComplete.
    void Complete();

    bool operator==(const Tween& other) const;

private:
    friend class TweenManager;
    Tween(const std::shared_ptr<TweenState>& state, std::shared_ptr<TweenStatus> status);
    std::shared_ptr<TweenState> Live() const;

    std::weak_ptr<TweenState> state_;
    std::shared_ptr<TweenStatus> status_;
};
