/*
 * Registers component types by calling the platform's registration function first and then one
 * function per game module, in a fixed sequence; a further module with a function of this kind
 * joins by adding its include and its call here.
 */
#include "app/common/GameTypes.h"

#include "analytics/RegisterAnalyticsTypes.h"
#include "core/RegisterCoreTypes.h"
#include "digging/RegisterDiggingTypes.h"
#include "level/RegisterLevelTypes.h"
#include "obstacles/RegisterObstacleTypes.h"
#include "platform/app/PlatformTypes.h"
#include "pooling/RegisterPoolingTypes.h"
#include "racers/RegisterRacerTypes.h"
#include "session/RegisterSessionTypes.h"
#include "sound/RegisterSoundTypes.h"
#include "themes/RegisterThemeTypes.h"

void RegisterGameTypes() {
    RegisterPlatformTypes();
    RegisterCoreTypes();
    RegisterSessionTypes();
    RegisterLevelTypes();
    RegisterRacerTypes();
    RegisterObstacleTypes();
    RegisterDiggingTypes();
    RegisterThemeTypes();
    RegisterPoolingTypes();
    RegisterSoundTypes();
    RegisterAnalyticsTypes();
}
