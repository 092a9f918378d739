/*
 * Turns a racer's contacts into a jump or run pose and a sinking depth. The collision callbacks
 * keep a list of touched colliders, and Update derives two timers from it, one for air and one for
 * time off the water. The first picks the animator state, the second the depth Sink moves toward.
 * Awake must have stored the rest positions first, because Sink adds its offset to them and not to
 * the current position, so offsets do not pile up.
 */
#include "racers/RacerPose.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/Collision.h"
#include "racers/CharacterBehaviour.h"

void RacerPose::Awake() {
    if (!toolSwitch) toolSwitch = GetComponent<ToolSwitch>();
    if (figure) figureRest_ = figure->transform().localPosition();
    visualsRest_.clear();
    // A null entry gets a zero placeholder, which keeps visualsRest_ on the same indices as
    // sunkVisuals.
    for (const Ref<GameObject>& visual : sunkVisuals)
        visualsRest_.push_back(visual ? visual->transform().localPosition() : glm::vec3(0.0f));
}

void RacerPose::OnCollisionEnter(Collision& collision) {
    if (Collider* other = collision.collider()) touching_.emplace_back(other);
}

void RacerPose::OnCollisionExit(Collision& collision) {
    Collider* other = collision.collider();
    auto found = std::find_if(touching_.begin(), touching_.end(),
                              [other](const Ref<Collider>& c) { return c.get() == other; });
    if (found != touching_.end()) touching_.erase(found);
}

bool RacerPose::onWater() const {
    return std::any_of(touching_.begin(), touching_.end(),
                       [](const Ref<Collider>& c) { return c && c->CompareTag("Water"); });
}

bool RacerPose::racing() const {
    const CharacterBehaviour* racer = GetComponent<CharacterBehaviour>();
    return racer && racer->canPlay();
}

void RacerPose::Update() {
    // A collider destroyed while touching (a freed brick) ends its contact without an exit.
    std::erase_if(touching_, [](const Ref<Collider>& c) { return !c; });
    bool free = racing();
    // One contact, or a racer that may not play, restarts the count, so short hops under
    // airborneAfter never show the jump pose.
    airTime_ = free && touching_.empty() ? airTime_ + Time::deltaTime() : 0.0f;

    if (figure) {
        const std::string& state = figure->currentState();
        // Only the run and jump states are swapped for each other; a figure in another state is
        // left alone.
        if (airborne() && state == runState)
            figure->Play(jumpState);
        else if (!airborne() && state == jumpState)
            figure->Play(runState);
    }

    offWaterTime_ = onWater() ? 0.0f : offWaterTime_ + Time::deltaTime();
    bool seated = free && offWaterTime_ < waterLeaveAfter && toolSwitch &&
                  toolSwitch->currentTool.toolType == ToolType::Oar;
    float goal = seated ? waterSink : 0.0f;
    // Exponential easing, so the pace does not depend on the frame rate: with sinkSpeed 6 and 0.1
    // s, k is about 0.45 and a depth of 0 moves to about 0.27 of a 0.6 goal.
    float k = 1.0f - std::exp(-std::max(sinkSpeed, 0.0f) * Time::deltaTime());
    Sink(sink_ + (goal - sink_) * k);
}

void RacerPose::Sink(float depth) {
    sink_ = depth;
    glm::vec3 down(0.0f, -depth, 0.0f);
    if (figure) {
        Transform& t = figure->transform();
        Transform* parent = t.parent();
        t.SetLocalPosition(figureRest_ + (parent ? parent->InverseTransformDirection(down) : down));
    }
    // The tool models hang from swinging joints: straight down in the world, whatever the swing.
    for (size_t i = 0; i < sunkVisuals.size() && i < visualsRest_.size(); ++i) {
        if (!sunkVisuals[i]) continue;
        Transform& t = sunkVisuals[i]->transform();
        Transform* parent = t.parent();
        t.SetLocalPosition(visualsRest_[i] + (parent ? parent->InverseTransformDirection(down) : down));
    }
}
