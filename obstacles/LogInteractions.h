#pragma once

#include "obstacles/BreakableLog.h"

// A log stack: split once by the first axe, whoever holds it; broken is final.
class LogInteractions : public BreakableLog {
public:
    bool isBroken = false;

    LogInteractions() : BreakableLog(Traits{true, true, 0.0f, 0.4f, false}) {}

    void Fields(FieldVisitor& visit) override {
        visit("_parts", _parts);
        visit("isBroken", isBroken);
        visit("StartScale", StartScale);
        visit("canScale", canScale);
    }

protected:
    bool broken() const override { return isBroken; }
    void SetBroken() override { isBroken = true; }
};
