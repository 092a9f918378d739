#pragma once

#include "core/Singleton.h"

// Credits the coins picked up during a level.
class CollectableManager : public Singleton<CollectableManager> {
public:
    int collectableValue = 1;

    void Collect();

    void Fields(FieldVisitor& visit) override { visit("collectableValue", collectableValue); }
};
