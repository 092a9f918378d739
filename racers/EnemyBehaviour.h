#pragma once

#include "racers/CharacterBehaviour.h"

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

    void Fields(FieldVisitor& visit) override {
        CharacterBehaviour::Fields(visit);
        visit("minTime", minTime);
        visit("maxTime", maxTime);
        visit("isRunning", isRunning);
        visit("speedFactor", speedFactor);
    }

private:
    int volumesEntered_ = 0;
    int lastVolumeForced_ = 0;

    Routine RandomSwitch();
    Routine FixedTool(int toolNo, float time);
};
