#include "racers/EnemyBehaviour.h"

#include <algorithm>

#include "core/ToolIndex.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "racers/PlayerBehaviour.h"
#include "racers/SpeedBoost.h"
#include "racers/ToolSpeedBoost.h"

void EnemyBehaviour::ChangeCanPlay(bool newCanPlay) {
    CharacterBehaviour::ChangeCanPlay(newCanPlay);
    if (!canPlay_) {
        if (fixedToolRoutine) StopRoutine(fixedToolRoutine);
        if (randomSwitchRoutine) StopRoutine(randomSwitchRoutine);
        StopAllRoutines();
    } else {
        if (randomSwitchRoutine) StopRoutine(randomSwitchRoutine);
        randomSwitchRoutine = StartRoutine(RandomSwitch());
    }
}

// The wait is in scaled seconds stretched by the scale read as it starts, so the interval lasts
// minTime to maxTime real seconds in slow motion too. The oar is never picked here (the upper
// bound is exclusive).
Routine EnemyBehaviour::RandomSwitch() {
    while (true) {
        currentToolSwitch->Toolswitch(Random::Range(ToolIndex::Shoes, ToolIndex::Oar));
        float s = Time::timeScale();
        co_await WaitSeconds(Random::Range(minTime * s, maxTime * s));
    }
}

Routine EnemyBehaviour::FixedTool(int toolNo, float time) {
    if (randomSwitchRoutine) StopRoutine(randomSwitchRoutine);
    currentToolSwitch->Toolswitch(toolNo);
    co_await WaitSeconds(time * Time::timeScale());
    if (canPlay_) {
        // Freeing the bot again during the forced period has already restarted random switching;
        // exactly one random routine may run.
        if (randomSwitchRoutine) StopRoutine(randomSwitchRoutine);
        randomSwitchRoutine = StartRoutine(RandomSwitch());
    }
}

void EnemyBehaviour::startFixedTool(int toolNo, float time) {
    if (fixedToolRoutine) StopRoutine(fixedToolRoutine);
    if (canPlay_) fixedToolRoutine = StartRoutine(FixedTool(toolNo, time));
}

// Each volume waits its own random delay, so a volume passed just after another can fire first;
// the earlier one firing last handed a bot the shoes on the water that the later one had given it
// the oar for, and it stood there for good.
bool EnemyBehaviour::TakeVolumeTurn(int entry) {
    if (entry < lastVolumeForced_) return false;
    lastVolumeForced_ = entry;
    return true;
}

void EnemyBehaviour::ApplySpeedFactor(float factor) {
    speedFactor = factor;
    SetPace(speedFactor);
}

void EnemyBehaviour::Update() {
    float catchUp = 1.0f;
    Ref<PlayerBehaviour> player = PlayerBehaviour::Instance();
    if (catchUpMax > 1.0f && canPlay_ && player && catchUpFull > catchUpFrom) {
        float behind = player->transform().position().z - transform().position().z;
        float t = std::clamp((behind - catchUpFrom) / (catchUpFull - catchUpFrom), 0.0f, 1.0f);
        catchUp = 1.0f + (catchUpMax - 1.0f) * t;
    }
    SetPace(std::min(speedFactor * catchUp, std::max(speedFactor, catchUpPaceMax)));
}

void EnemyBehaviour::TakeSpeeds() {
    if (speedsTaken_) return;
    speedsTaken_ = true;
    GameObject& racer = *gameObject();
    for (SpeedBoost* held : racer.GetComponentsInChildren<SpeedBoost>(true))
        heldSpeeds_.emplace_back(held, held->heldSpeed);
    for (ToolSpeedBoost* tool : racer.GetComponentsInChildren<ToolSpeedBoost>(true))
        toolSpeeds_.emplace_back(tool, Speeds{tool->axeToGroundBoost, tool->hammerToGroundBoost,
                                              tool->pickAxeToGroundBoost, tool->oarToGroundBoost});
}

void EnemyBehaviour::SetPace(float pace) {
    TakeSpeeds();
    if (pace == pace_) return;
    pace_ = pace;
    for (auto& [held, speed] : heldSpeeds_)
        if (held) held->heldSpeed = speed * pace;
    for (auto& [tool, speeds] : toolSpeeds_) {
        if (!tool) continue;
        tool->axeToGroundBoost = speeds.axe * pace;
        tool->hammerToGroundBoost = speeds.hammer * pace;
        tool->pickAxeToGroundBoost = speeds.pickAxe * pace;
        tool->oarToGroundBoost = speeds.oar * pace;
    }
}
