#pragma once

#include "level/LevelScript.h"
#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

// The finish of a level: enters each racer once in the finishing order and gives it its place.
class LevelEndPart : public Component {
public:
    Ref<LevelScript> thisLevel;
    Ref<GameObject> EndObject;

    void Start() override;
    // Bound to the finish line relay's onTriggerEnter.
    void CharFinishedGame(Collider& other);

    void Fields(FieldVisitor& visit) override { visit("EndObject", EndObject); }
};
