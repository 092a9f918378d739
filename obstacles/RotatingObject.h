/*
 * Holds the settings of a turning obstacle together with its running state. Start settles which
 * kind of turn applies and begins the first one, and Rotate then schedules its own successor. The
 * sign and the first-turn flag are visited as fields along with the settings.
 */
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenFields.h"

// Turns a body half a turn after half a turn with pauses, or swings it back and forth.
class RotatingObject : public Component {
public:
    Ref<Rigidbody> rigidbodyToRotate;
    float rotateDurationEachTour = 5.0f;
    // Wait before each turn after the first, and the base of the first wait when that is drawn
    // randomly.
    float rotateDelayEachTour = 0.2f;
    float endDelayEachTour = 0.4f;
    Ease rotateEase = Ease::Linear;
    glm::vec3 axisToRotateAround{0.0f};
    // Negates the axis turn; it has no effect on endLocalEuler.
    bool startRotateCounterClockwise = true;
    bool shouldRewindEachTour = false;
    bool useEndLocalEuler = false;
    glm::vec3 endLocalEuler{0.0f};
    // In degrees, and used for swings about the axis; without rewinding the turn is 180.
    float angleRotatedEachTour = 60.0f;
    RotateMode rotateMode = RotateMode::FastBeyond360;
    bool shouldDelayStartRandomly = false;
    glm::vec2 minMaxStartingDelayAddition{0.0f};
    float startDelay = 1.0f;
    // Factor on each turn; its sign flips after every turn while rewinding.
    float currentRotateModifier = 1.0f;
    bool isFirstTour = true;

    void Start() override;
    void Rotate();

    // Between turns this is the delayed call that waits out endDelayEachTour.
    const Tween& currentTurn() const { return turn_; }

    void Fields(FieldVisitor& visit) override {
        visit("rigidbodyToRotate", rigidbodyToRotate);
        visit("rotateDurationEachTour", rotateDurationEachTour);
        visit("rotateDelayEachTour", rotateDelayEachTour);
        visit("endDelayEachTour", endDelayEachTour);
        visit("rotateEase", rotateEase);
        visit("axisToRotateAround", axisToRotateAround);
        visit("startRotateCounterClockwise", startRotateCounterClockwise);
        visit("shouldRewindEachTour", shouldRewindEachTour);
        visit("useEndLocalEuler", useEndLocalEuler);
        visit("endLocalEuler", endLocalEuler);
        visit("angleRotatedEachTour", angleRotatedEachTour);
        visit("rotateMode", rotateMode);
        visit("shouldDelayStartRandomly", shouldDelayStartRandomly);
        visit("minMaxStartingDelayAddition", minMaxStartingDelayAddition);
        visit("startDelay", startDelay);
        visit("currentRotateModifier", currentRotateModifier);
        visit("isFirstTour", isFirstTour);
    }

private:
    Tween turn_;
};
