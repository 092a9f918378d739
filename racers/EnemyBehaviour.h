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

    void ChangeCanPlay(bool newCanPlay) override;
    // Forces tool `toolNo` for `time` real seconds.
    void startFixedTool(int toolNo, float time);

    void Fields(FieldVisitor& visit) override {
        CharacterBehaviour::Fields(visit);
        visit("minTime", minTime);
        visit("maxTime", maxTime);
        visit("isRunning", isRunning);
    }

private:
    Routine RandomSwitch();
    Routine FixedTool(int toolNo, float time);
};
