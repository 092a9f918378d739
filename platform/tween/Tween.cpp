/*
 * Implements the handle that callers use to configure, query and stop a tween. Each setter first
 * asks Live for the state and does nothing without one; killing is passed on to the manager that
 * owns the state. The status is held by shared pointer, apart from the weakly held state, so
 * isComplete and elapsed still answer after the manager has dropped the tween.
 */
#include "platform/tween/Tween.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/TweenManager.h"

namespace {

const char* ValueName(const TweenValue& value) {
    switch (value.index()) {
        case 0:
            return "float";
        case 1:
            return "vec3";
        case 2:
            return "quat";
        default:
            return "vec4";
    }
}

// A refused value leaves the state as it was. Delayed calls accept no start value, so From on a
// live one throws as well.
void SetFrom(TweenState& state, const TweenValue& start) {
    if (state.SetFrom(start)) return;
    throw std::invalid_argument(std::string("tween From(") + ValueName(start) + ") on a " +
                                state.valueName() + " tween");
}

}  // namespace

Tween::Tween(const std::shared_ptr<TweenState>& state, std::shared_ptr<TweenStatus> status)
    : state_(state), status_(std::move(status)) {}

// A finished tween can stay in the manager's lists until the next sweep, so locking alone is not
// enough. The returned pointer keeps the state alive while the caller works on it.
std::shared_ptr<TweenState> Tween::Live() const {
    std::shared_ptr<TweenState> state = state_.lock();
    if (!state || state->status->finished) return nullptr;
    return state;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto state = Live()) {
        state->ease = ease;
        // A curve takes precedence over the ease when the value is applied, so it has to go.
        state->curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    auto state = Live();
    if (!state) return *this;
    if (curve.Empty()) {
        Log::Warning(std::string("tween SetEase: the curve has no keys; keeping ") + EaseName(state->ease));
        return *this;
    }
    // Must hold at least one key, because the manager reads the last key's time.
    state->curve = curve;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // NaN fails the comparison too and becomes no delay.
    if (auto state = Live(); state && !state->started) state->delay = seconds > 0.0f ? seconds : 0.0;
    return *this;
}

Tween& Tween::SetUpdate(TweenUpdate update) {
    if (auto state = Live()) state->update = update;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto state = Live()) {
        state->loops = loops;
        state->loopType = type;
    }
    return *this;
}

Tween& Tween::From(float start) {
    if (auto state = Live()) SetFrom(*state, start);
    return *this;
}

Tween& Tween::From(const glm::vec3& start) {
    if (auto state = Live()) SetFrom(*state, start);
    return *this;
}

Tween& Tween::From(const glm::quat& start) {
    if (auto state = Live()) SetFrom(*state, start);
    return *this;
}

Tween& Tween::From(const glm::vec4& start) {
    if (auto state = Live()) SetFrom(*state, start);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto state = Live(); state && callback) state->onComplete.push_back(std::move(callback));
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto state = Live(); state && callback) state->onUpdate.push_back(std::move(callback));
    return *this;
}

bool Tween::isActive() const {
    auto state = Live();
    // The target may have died since the last update, before the manager marked the tween
    // finished. Without a life record there is no target to lose.
    return state && (!state->life || state->life->alive);
}

bool Tween::isComplete() const {
    return status_ && status_->complete;
}

float Tween::elapsed() const {
    return status_ ? static_cast<float>(status_->elapsed) : 0.0f;
}

void Tween::Kill(bool complete) {
    if (auto state = Live()) state->manager->Kill(*state, complete);
}

void Tween::Complete() {
    Kill(true);
}

bool Tween::operator==(const Tween& other) const {
    // Two default-made handles compare equal, both having no status.
    return status_ == other.status_;
}
