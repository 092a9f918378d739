#pragma once

#include <glm/glm.hpp>

#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

class Rigidbody;

// Rigid-body tweens: they run in the physics step (TweenUpdate::Physics) and move the body with
// MovePosition / MoveRotation, so a kinematic body pushes what it meets on the way. They belong to
// the Rigidbody: they die with it, and Tweens::Kill(body) stops them.
struct PhysicsTweens {
    static Tween Move(Rigidbody& body, glm::vec3 worldTo, float duration);
    // Euler angles in degrees, in the Transform convention; the modes read them as Tweens::Rotate does.
    static Tween Rotate(Rigidbody& body, glm::vec3 worldEulerTo, float duration,
                        RotateMode mode = RotateMode::Fast);
};
