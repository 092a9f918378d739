/*
 * Runs a cycle of wait, turn and pause on a body. Rotate works out the turn, starts a tween, and
 * from its completion schedules the next Rotate, so one call from Start keeps the cycle going.
 */
#include "obstacles/RotatingObject.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsTweens.h"
#include "platform/tween/Tweens.h"

void RotatingObject::Start() {
    // An end angle counts just for a swing; otherwise Rotate must take its axis branch.
    if (!shouldRewindEachTour) useEndLocalEuler = false;
    Rotate();
}

void RotatingObject::Rotate() {
    Rigidbody& body = rigidbodyToRotate.Require();
    glm::vec3 turn{0.0f};
    if (useEndLocalEuler) {
        // A zero axis leaves the turn at zero, as normalizing it would divide by zero.
        turn = endLocalEuler;
    } else if (glm::length(axisToRotateAround) > 0.0f) {
        float angle = shouldRewindEachTour ? angleRotatedEachTour : 180.0f;
        turn =
            Transform::QuatToEuler(glm::angleAxis(glm::radians(angle), glm::normalize(axisToRotateAround)));
    }

    float d = rotateDelayEachTour;
    if (isFirstTour) {
        isFirstTour = false;
        if (shouldDelayStartRandomly) {
            float low = std::min(minMaxStartingDelayAddition.x, minMaxStartingDelayAddition.y);
            float high = std::max(minMaxStartingDelayAddition.x, minMaxStartingDelayAddition.y);
            d = rotateDelayEachTour + Random::Range(low, high);
        } else {
            // Replaces the usual delay for the first turn: by default 1.0 s, then 0.2 s.
            d = startDelay;
        }
    }

    glm::vec3 target;
    RotateMode mode = rotateMode;
    if (useEndLocalEuler) {
        // A relative turn, so flipping the modifier's sign is enough to swing back.
        target = turn * currentRotateModifier;
        mode = RotateMode::LocalAxisAdd;
    } else {
        glm::vec3 signedTurn = startRotateCounterClockwise ? -turn : turn;
        // An absolute target: from 0, a turn of 60 counter-clockwise goes to -60, and the rewind
        // adds 60 to return to 0.
        target = signedTurn * currentRotateModifier + Transform::QuatToEuler(body.rotation());
    }

    Ref<RotatingObject> self = this;
    turn_ = PhysicsTweens::Rotate(body, target, rotateDurationEachTour, mode)
                .SetDelay(std::max(d, 0.0f))
                .SetEase(rotateEase)
                .OnComplete([self] {
                    if (!self) return;
                    self->turn_ = Tweens::DelayedCall(self->endDelayEachTour, [self] {
                        if (!self) return;
                        if (self->shouldRewindEachTour)
                            self->currentRotateModifier = -self->currentRotateModifier;
                        self->Rotate();
                    });
                });
}
