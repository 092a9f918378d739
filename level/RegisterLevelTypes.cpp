#include "level/RegisterLevelTypes.h"

#include "level/LevelMatrixHolder.h"
#include "level/LevelMatrixManager.h"
#include "level/LevelScript.h"
#include "level/LevelSpawn.h"
#include "level/PlatformScript.h"
#include "level/ProceduralPool.h"
#include "platform/core/TypeRegistry.h"
#include "themes/ThemeChanger.h"

void RegisterLevelTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<LevelScript>("LevelScript")
        .Method("GenerateLevelButton", &LevelScript::GenerateLevelButton);
    types.Register<PlatformScript>("PlatformScript");
    types.Register<ProceduralPool>("ProceduralPool");
    types.Register<LevelSpawn>("LevelSpawn");
    types.Register<LevelMatrixManager>("LevelMatrixManager");
    types.Register<LevelMatrixHolder>("LevelMatrixHolder")
        .Method("GenerateList", &LevelMatrixHolder::GenerateList)
        .Method("InsertLevel", &LevelMatrixHolder::InsertLevel);
    // The theme application is called by every generated level; it has no registration of its own yet.
    types.Register<ThemeChanger>("ThemeChanger");
}
