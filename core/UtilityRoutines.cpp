#include "core/UtilityRoutines.h"

RoutineHandle UtilityRoutines::DelayedCall(float delay, CustomDelegate customDelegate) {
    return StartRoutine(DelayedCallRoutine(delay, std::move(customDelegate)));
}

void UtilityRoutines::StopAll() {
    StopAllRoutines();
}

Routine UtilityRoutines::DelayedCallRoutine(float delay, CustomDelegate customDelegate) {
    // Even a delay of zero or less resumes in a later frame, never inside DelayedCall.
    co_await WaitSeconds(delay);
    if (customDelegate) customDelegate();
}
