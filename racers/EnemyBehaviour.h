#pragma once

#include <utility>
#include <vector>

#include "racers/CharacterBehaviour.h"

class SpeedBoost;
class ToolSpeedBoost;

// A bot racer: while free it switches to a random tool at random intervals, and fixed-tool
// volumes force a tool on it for a while.
class EnemyBehaviour : public CharacterBehaviour {
public:
    float minTime = 1.0f;  // bounds of the random switch interval, real seconds
    float maxTime = 3.0f;
    bool isRunning = false;  // not used
    RoutineHandle fixedToolRoutine;
    RoutineHandle randomSwitchRoutine;
    float speedFactor = 1.0f;  // on the bot's ground speeds; later levels raise it at spawn
    // Catch-up: a bot more than catchUpFrom metres behind the player runs faster, growing to
    // catchUpMax times its pace at catchUpFull metres behind, so that a player who pulls away
    // still has rivals in the race and in sight; level with the player or ahead it keeps its pace.
    float catchUpFrom = 3.0f;
    float catchUpFull = 12.0f;
    float catchUpMax = 1.0f;
    // Caught up or not, a bot's pace stays under this (or under its speedFactor where that is
    // higher), so that on the later levels, where the bots are fast already, it adds little.
    float catchUpPaceMax = 1.15f;

    void ChangeCanPlay(bool newCanPlay) override;
    // Forces tool `toolNo` for `time` real seconds.
    void startFixedTool(int toolNo, float time);
    // Fixed-tool volumes take turns in the order the bot entered them: EnterVolume numbers an
    // entry, and TakeVolumeTurn(entry) answers whether that entry may still force its tool (no
    // volume entered later has forced one yet).
    int EnterVolume() { return ++volumesEntered_; }
    bool TakeVolumeTurn(int entry);
    // Sets speedFactor and applies it: the speeds the bot's tools hold it at on the track
    // (the shoes' held speed, each tool's speed on ground) grow by it; the pushes of obstacles,
    // the hammer's hop and the trampoline's launch stay as they are. Once, at spawn.
    void ApplySpeedFactor(float factor);
    // The catch-up of the frame, from where the bot runs against the player.
    void Update() override;
    // The factor on the bot's ground speeds right now: speedFactor times the catch-up.
    float pace() const { return pace_; }

    void Fields(FieldVisitor& visit) override {
        CharacterBehaviour::Fields(visit);
        visit("minTime", minTime);
        visit("maxTime", maxTime);
        visit("isRunning", isRunning);
        visit("speedFactor", speedFactor);
        visit("catchUpFrom", catchUpFrom);
        visit("catchUpFull", catchUpFull);
        visit("catchUpMax", catchUpMax);
        visit("catchUpPaceMax", catchUpPaceMax);
    }

private:
    int volumesEntered_ = 0;
    int lastVolumeForced_ = 0;
    // The tuned ground speeds, each scaled by the pace on every change of it.
    struct Speeds {
        float axe, hammer, pickAxe, oar;
    };
    std::vector<std::pair<Ref<SpeedBoost>, float>> heldSpeeds_;
    std::vector<std::pair<Ref<ToolSpeedBoost>, Speeds>> toolSpeeds_;
    bool speedsTaken_ = false;
    float pace_ = 1.0f;

    void TakeSpeeds();
    void SetPace(float pace);

    Routine RandomSwitch();
    Routine FixedTool(int toolNo, float time);
};
