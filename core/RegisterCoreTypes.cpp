/*
 * Enters two helper components in the one type registry; UtilityRoutines also gets its StopAll
 * method registered by name.
 */
#include "core/RegisterCoreTypes.h"

#include "core/SafeDestroyGeneric.h"
#include "core/UtilityRoutines.h"
#include "platform/core/TypeRegistry.h"

void RegisterCoreTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<UtilityRoutines>("UtilityRoutines").Method("StopAll", &UtilityRoutines::StopAll);
    types.Register<SafeDestroyGeneric>("SafeDestroyGeneric");
}
