#include "platform/app/PlatformTypes.h"

#include "platform/animation/RegisterAnimationTypes.h"
#include "platform/ui/RegisterUiTypes.h"

void RegisterPlatformTypes() {
    RegisterUiTypes();
    RegisterAnimationTypes();
}
