/*
 * Registers the engine's component types by calling each subsystem's own registration function in
 * turn, so a new subsystem needs its include and its call here.
 */
#include "platform/app/PlatformTypes.h"

#include "platform/animation/RegisterAnimationTypes.h"
#include "platform/audio/RegisterAudioTypes.h"
#include "platform/physics/RegisterPhysicsTypes.h"
#include "platform/render/RegisterRenderTypes.h"
#include "platform/services/RegisterServiceTypes.h"
#include "platform/ui/RegisterUiTypes.h"

void RegisterPlatformTypes() {
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterAnimationTypes();
    RegisterPhysicsTypes();
    RegisterAudioTypes();
    RegisterServiceTypes();
}
