#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "racers/SurfaceAhead.h"

class LevelScript;

// Points a stuck player at the right tool: when the player's racer has stood still in front of
// an obstacle for stallTime real seconds holding a tool that does not get it across, the button
// of the tool the obstacle asks for pulses with its hint (the tutorial's pulse, without slow
// motion and with every button left enabled) until the player switches tools.
class WrongToolHint : public Component {
public:
    float stallSpeed = 1.0f;  // forward speed (m/s) under which the racer counts as standing
    float stallTime = 1.5f;   // real seconds stalled before the hint
    SurfaceAhead ahead;

    void Update() override;

    void Fields(FieldVisitor& visit) override {
        visit("stallSpeed", stallSpeed);
        visit("stallTime", stallTime);
    }

private:
    void EndHint();

    float stalledFor_ = 0.0f;
    std::optional<int> heldAtHint_;  // the tool the player held when the hint came up
    Ref<LevelScript> level_;
};
