/*
 * Builds the common tweens by wrapping a Transform's getter and setter in lambdas and handing
 * them, with an end value, to the current engine's TweenManager, which does the timing. Transform
 * tweens are registered under the transform's game object and end with it; the lambdas hold a bare
 * Transform pointer and rely on this. The type of the value picks the To overload and so the path:
 * a quaternion takes the shorter way, while a vec3 of degrees can pass through whole turns. The
 * add modes go through AddRotation, which also remembers the starting rotation.
 */
#include "platform/tween/Tweens.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenManager.h"

namespace {

TweenManager& Manager() {
    return Engine::Current().tweens();
}

// The add modes tween the turn itself, from no turn to the given angles, on top of the rotation
// the object has when the tween begins; the setter takes that rotation on its first call, which
// is always the first update of the tween and comes before it changes anything.
Tween AddRotation(Transform& transform, glm::vec3 degrees, float duration, bool aboutWorldAxes) {
    Transform* target = &transform;
    // Copies of a std::function copy its captures, so the starting rotation sits behind a shared
    // pointer: all copies of the setter see the one base, empty until the first call fills it.
    auto base = std::make_shared<std::optional<glm::quat>>();
    // Degrees (0, 720, 0) reach the setter as angles growing from 0 to 720, two whole turns; as a
    // quaternion that end would equal no turn at all.
    auto getter = [] { return glm::vec3(0.0f); };
    std::function<void(const glm::vec3&)> setter;
    if (aboutWorldAxes) {
        setter = [target, base](const glm::vec3& turn) {
            if (!*base) *base = target->rotation();
            // On the left, the turn acts about the world axes. It is applied to the saved base,
            // not to the current rotation, so successive updates do not pile up.
            target->SetRotation(Transform::EulerToQuat(turn) * **base);
        };
    } else {
        setter = [target, base](const glm::vec3& turn) {
            if (!*base) *base = target->localRotation();
            // On the right, the turn acts about the object's own axes.
            target->SetLocalRotation(**base * Transform::EulerToQuat(turn));
        };
    }
    return Manager().To(*transform.gameObject(), getter, std::move(setter), degrees, duration);
}

}  // namespace

Tween Tweens::Scale(Transform& transform, glm::vec3 to, float duration) {
    Transform* target = &transform;
    return Manager().To(
        *transform.gameObject(), [target] { return target->localScale(); },
        [target](const glm::vec3& value) { target->SetLocalScale(value); }, to, duration);
}

Tween Tweens::Move(Transform& transform, glm::vec3 worldTo, float duration) {
    Transform* target = &transform;
    return Manager().To(
        *transform.gameObject(), [target] { return target->position(); },
        [target](const glm::vec3& value) { target->SetPosition(value); }, worldTo, duration);
}

Tween Tweens::LocalMove(Transform& transform, glm::vec3 localTo, float duration) {
    Transform* target = &transform;
    return Manager().To(
        *transform.gameObject(), [target] { return target->localPosition(); },
        [target](const glm::vec3& value) { target->SetLocalPosition(value); }, localTo, duration);
}

Tween Tweens::Rotate(Transform& transform, glm::vec3 worldEulerDegrees, float duration, RotateMode mode) {
    Transform* target = &transform;
    switch (mode) {
        case RotateMode::FastBeyond360:
            // From a y angle read as 10 to one of 350 this turns 340 degrees forward, where Fast
            // goes 20 degrees back.
            return Manager().To(
                *transform.gameObject(), [target] { return target->eulerAngles(); },
                [target](const glm::vec3& value) { target->SetEulerAngles(value); }, worldEulerDegrees,
                duration);
        case RotateMode::WorldAxisAdd:
            return AddRotation(transform, worldEulerDegrees, duration, true);
        case RotateMode::LocalAxisAdd:
            return AddRotation(transform, worldEulerDegrees, duration, false);
        case RotateMode::Fast:
            break;
    }
    return Manager().To(
        *transform.gameObject(), [target] { return target->rotation(); },
        [target](const glm::quat& value) { target->SetRotation(value); },
        Transform::EulerToQuat(worldEulerDegrees), duration);
}

Tween Tweens::LocalRotate(Transform& transform, glm::vec3 localEulerDegrees, float duration,
                          RotateMode mode) {
    Transform* target = &transform;
    switch (mode) {
        case RotateMode::FastBeyond360:
            return Manager().To(
                *transform.gameObject(), [target] { return target->localEulerAngles(); },
                [target](const glm::vec3& value) { target->SetLocalEulerAngles(value); }, localEulerDegrees,
                duration);
        case RotateMode::WorldAxisAdd:
            // Still works on the world rotation: for the add modes the mode, not the function
            // called, decides which rotation is written.
            return AddRotation(transform, localEulerDegrees, duration, true);
        case RotateMode::LocalAxisAdd:
            return AddRotation(transform, localEulerDegrees, duration, false);
        case RotateMode::Fast:
            break;
    }
    return Manager().To(
        *transform.gameObject(), [target] { return target->localRotation(); },
        [target](const glm::quat& value) { target->SetLocalRotation(value); },
        Transform::EulerToQuat(localEulerDegrees), duration);
}

// The target only ties the tween to an object's life; whatever the getter and setter refer to must
// last as long as the tween can run.
Tween Tweens::Float(Object& target, std::function<float()> getter, std::function<void(const float&)> setter,
                    float to, float duration) {
    return Manager().To(target, std::move(getter), std::move(setter), to, duration);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> callback, bool realTime) {
    return Manager().DelayedCall(delay, std::move(callback), realTime);
}

int Tweens::Kill(const Object& target, bool complete) {
    return Manager().Kill(target, complete);
}

void Tweens::KillAll(bool complete) {
    Manager().KillAll(complete);
}
