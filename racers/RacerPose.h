#pragma once

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "racers/ToolSwitch.h"

// What the racer's figure shows of what its body does, for the eye only (the figure has no
// colliders): the jump pose while the body touches nothing, and sitting low in the water while
// it paddles across with the oar.
class RacerPose : public Component {
public:
    Ref<Animator> figure;                      // the figure's animator; its object is what sinks
    Ref<ToolSwitch> toolSwitch;                // the racer's tools; the one on this object when not set
    std::vector<Ref<GameObject>> sunkVisuals;  // tool models that sink with the figure (no colliders)
    std::string runState = "Idle";             // the figure's state during the race
    std::string jumpState = "Jump";
    float airborneAfter = 0.12f;  // seconds without contact before the pose shows
    float waterSink = 0.6f;       // metres the figure sits below the body on the oar
    float sinkSpeed = 6.0f;       // how fast it settles, per second
    // Seconds off the water before it rises again: a paddle stroke lifts the body for a moment.
    float waterLeaveAfter = 0.3f;

    bool airborne() const { return airTime_ >= airborneAfter; }
    bool onWater() const;
    float sink() const { return sink_; }

    void Fields(FieldVisitor& visit) override {
        visit("figure", figure);
        visit("toolSwitch", toolSwitch);
        visit("sunkVisuals", sunkVisuals);
        visit("runState", runState);
        visit("jumpState", jumpState);
        visit("airborneAfter", airborneAfter);
        visit("waterSink", waterSink);
        visit("sinkSpeed", sinkSpeed);
        visit("waterLeaveAfter", waterLeaveAfter);
    }
    void Awake() override;
    void Update() override;
    void OnCollisionEnter(Collision& collision) override;
    void OnCollisionExit(Collision& collision) override;

private:
    bool racing() const;
    void Sink(float depth);

    std::vector<Ref<Collider>> touching_;
    float airTime_ = 0.0f;
    float offWaterTime_ = 1e9f;
    float sink_ = 0.0f;
    glm::vec3 figureRest_{0.0f};
    std::vector<glm::vec3> visualsRest_;
};
