#pragma once

#include <functional>
#include <glm/glm.hpp>

#include "platform/tween/Tween.h"

class Object;
class Transform;

// How a rotation tween reads its target angles.
enum class RotateMode {
    Fast,           // the shorter way to the target rotation
    FastBeyond360,  // every degree from the current to the target angles, past 360 if asked
    WorldAxisAdd,   // turn by the angles about the world axes
    LocalAxisAdd,   // turn by the angles about the object's own axes
};

// Starters for the common tweens, on the running engine's TweenManager. Transform tweens belong
// to the transform's scene object: they die with it, and Kill(object) stops them.
struct Tweens {
    static Tween Scale(Transform& transform, glm::vec3 to, float duration);
    static Tween Move(Transform& transform, glm::vec3 worldTo, float duration);
    static Tween LocalMove(Transform& transform, glm::vec3 localTo, float duration);
    // Euler angles in degrees, in the Transform convention. The two add modes turn by the angles
    // from wherever the object is when the tween begins to move, in either function.
    static Tween Rotate(Transform& transform, glm::vec3 worldEulerDegrees, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& transform, glm::vec3 localEulerDegrees, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween Float(Object& target, std::function<float()> getter,
                       std::function<void(const float&)> setter, float to, float duration);

    static Tween DelayedCall(float delay, std::function<void()> callback, bool realTime = true);
    static int Kill(const Object& target, bool complete = false);
    static void KillAll(bool complete = false);
};
