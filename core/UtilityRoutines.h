#pragma once

#include "core/CustomDelegate.h"
#include "core/Singleton.h"

// Runs callbacks after a delay in scaled game time.
class UtilityRoutines : public Singleton<UtilityRoutines> {
public:
    RoutineHandle DelayedCall(float delay, CustomDelegate customDelegate);
    void StopAll();

private:
    Routine DelayedCallRoutine(float delay, CustomDelegate customDelegate);
};
