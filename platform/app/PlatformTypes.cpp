#include "platform/app/PlatformTypes.h"

#include "platform/animation/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/RegisterUiTypes.h"

void RegisterPlatformTypes() {
    RegisterUiTypes();
    TypeRegistry::Get().Register<Animator>("Animator").Method("Play", &Animator::Play);
}
