#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenFields.h"

// Shuttles a body between its start and start + offset, one leg after the other, for as long
// as it exists; each leg waits moveDelayEachTour first.
class LinearObstacle : public Component {
public:
    Ref<Rigidbody> rigidbodyToMove;
    glm::vec3 offsetPointFromObject{0.0f};
    float moveDurationEachTour = 5.0f;
    float moveDelayEachTour = 0.0f;
    Ease moveEase = Ease::Linear;
    bool shouldDelayStartRandomly = false;
    glm::vec2 minMaxStartingDelayAddition{0.0f};
    bool isFirstTour = true;
    bool isRewinding = false;

    void Start() override { Move(); }
    void Move();

    // The leg now running, for tests and tools.
    const Tween& currentLeg() const { return leg_; }

    void Fields(FieldVisitor& visit) override {
        visit("rigidbodyToMove", rigidbodyToMove);
        visit("offsetPointFromObject", offsetPointFromObject);
        visit("moveDurationEachTour", moveDurationEachTour);
        visit("moveDelayEachTour", moveDelayEachTour);
        visit("moveEase", moveEase);
        visit("shouldDelayStartRandomly", shouldDelayStartRandomly);
        visit("minMaxStartingDelayAddition", minMaxStartingDelayAddition);
        visit("isFirstTour", isFirstTour);
        visit("isRewinding", isRewinding);
    }

private:
    Tween leg_;
};
