#pragma once

#include "obstacles/BreakableLog.h"

// A pineapple: split by every axe entry, with a gentle burst and the wood sound for the player.
class PineappleInteractions : public BreakableLog {
public:
    PineappleInteractions() : BreakableLog(Traits{false, true, 0.0f, 0.01f, false}) {}

    void Fields(FieldVisitor& visit) override {
        visit("_parts", _parts);
        visit("StartScale", StartScale);
        visit("canScale", canScale);
    }
};
