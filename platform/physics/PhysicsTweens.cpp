/*
 * Builds tweens that read a Rigidbody's pose and drive it through MovePosition and MoveRotation.
 * The rotate mode decides what is interpolated: a quaternion, Euler angles, or a turn added to a
 * starting rotation.
 */
#include "platform/physics/PhysicsTweens.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TweenManager.h"

namespace {

TweenManager& Manager() {
    return Engine::Current().tweens();
}

// The add modes tween the turn itself on top of the rotation the body has when the tween begins
// to move; the setter takes that rotation on its first call, before it changes anything.
Tween AddRotation(Rigidbody& body, glm::vec3 degrees, float duration, bool aboutWorldAxes) {
    Rigidbody* target = &body;
    // Shared, so that copies of the setter agree on one starting rotation; empty means the setter
    // has not run yet.
    auto base = std::make_shared<std::optional<glm::quat>>();
    std::function<void(const glm::vec3&)> setter = [target, base, aboutWorldAxes](const glm::vec3& turn) {
        if (!*base) *base = target->rotation();
        glm::quat delta = Transform::EulerToQuat(turn);
        // Multiplying on the left turns about world axes, on the right about the body's own. The
        // turn is applied to the fixed base, so it does not pile up: at 30 of 90 degrees the body
        // stands 30 degrees from base.
        target->MoveRotation(aboutWorldAxes ? delta * **base : **base * delta);
    };
    return Manager().To(
        body, [] { return glm::vec3(0.0f); }, std::move(setter), degrees, duration);
}

}  // namespace

Tween PhysicsTweens::Move(Rigidbody& body, glm::vec3 worldTo, float duration) {
    Rigidbody* target = &body;
    return Manager()
        .To(
            body, [target] { return target->position(); },
            [target](const glm::vec3& value) { target->MovePosition(value); }, worldTo, duration)
        .SetUpdate(TweenUpdate::Physics);
}

Tween PhysicsTweens::Rotate(Rigidbody& body, glm::vec3 worldEulerTo, float duration, RotateMode mode) {
    Rigidbody* target = &body;
    Tween tween;
    switch (mode) {
        // Interpolates the angles as plain numbers, so going from 0 to 720 degrees makes two full
        // turns.
        case RotateMode::FastBeyond360:
            tween = Manager().To(
                body, [target] { return Transform::QuatToEuler(target->rotation()); },
                [target](const glm::vec3& value) { target->MoveRotation(Transform::EulerToQuat(value)); },
                worldEulerTo, duration);
            break;
        case RotateMode::WorldAxisAdd:
            tween = AddRotation(body, worldEulerTo, duration, true);
            break;
        case RotateMode::LocalAxisAdd:
            tween = AddRotation(body, worldEulerTo, duration, false);
            break;
        // Interpolates orientations, in which whole turns vanish: a target of 360 degrees equals
        // 0.
        case RotateMode::Fast:
            tween = Manager().To(
                body, [target] { return target->rotation(); },
                [target](const glm::quat& value) { target->MoveRotation(value); },
                Transform::EulerToQuat(worldEulerTo), duration);
            break;
    }
    return tween.SetUpdate(TweenUpdate::Physics);
}
