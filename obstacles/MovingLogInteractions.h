#pragma once

#include "obstacles/BreakableLog.h"

// A log on a moving obstacle: every axe entry splits it again; it turns light and its pieces
// solid when split, so they tumble off the mover.
class MovingLogInteractions : public BreakableLog {
public:
    MovingLogInteractions() : BreakableLog(Traits{false, false, 0.08f, 0.4f, true}) {}

    void Fields(FieldVisitor& visit) override {
        visit("_parts", _parts);
        visit("StartScale", StartScale);
        visit("canScale", canScale);
    }
};
