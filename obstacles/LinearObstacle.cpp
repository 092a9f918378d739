/*
 * Tweens the body one leg at a time: each finished leg flips isRewinding and calls Move again, so
 * the shuttle keeps itself going.
 */
#include "obstacles/LinearObstacle.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/physics/PhysicsTweens.h"

void LinearObstacle::Move() {
    Rigidbody& body = rigidbodyToMove.Require();
    glm::vec3 p = body.position();
    // Counts from the body's present position: with x at 2 and an offset of 3, it goes to 5 and
    // then back to 2.
    glm::vec3 target = isRewinding ? p - offsetPointFromObject : p + offsetPointFromObject;
    float d = moveDelayEachTour;
    if (isFirstTour) {
        isFirstTour = false;
        if (shouldDelayStartRandomly) {
            // The two bounds may be given in either order.
            float low = std::min(minMaxStartingDelayAddition.x, minMaxStartingDelayAddition.y);
            float high = std::max(minMaxStartingDelayAddition.x, minMaxStartingDelayAddition.y);
            d += Random::Range(low, high);
        }
    }
    Ref<LinearObstacle> self = this;
    leg_ = PhysicsTweens::Move(body, target, moveDurationEachTour)
               .SetDelay(std::max(d, 0.0f))
               .SetEase(moveEase)
               .OnComplete([self] {
                   if (!self) return;
                   self->isRewinding = !self->isRewinding;
                   self->Move();
               });
}
