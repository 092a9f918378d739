#include "level/RegisterLevelTypes.h"

#include "level/LevelScript.h"
#include "level/PlatformScript.h"
#include "platform/core/TypeRegistry.h"

void RegisterLevelTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<LevelScript>("LevelScript");
    types.Register<PlatformScript>("PlatformScript");
}
