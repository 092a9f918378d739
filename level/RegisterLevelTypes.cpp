/*
 * Binds the level components and the generator's assets to the text names that data uses for them.
 * Components are registered as themselves, while the asset kinds are registered under their common
 * base, ILevelGeneratorEntry. TrackSection.cpp creates components through the same registry to
 * find out what a type name stands for.
 */
#include "level/RegisterLevelTypes.h"

#include "level/ILevelGeneratorEntry.h"
#include "level/LevelMatrixHolder.h"
#include "level/LevelMatrixManager.h"
#include "level/LevelModule.h"
#include "level/LevelScript.h"
#include "level/LevelSpawn.h"
#include "level/LevelUnit.h"
#include "level/PatternType.h"
#include "level/PlatformScript.h"
#include "level/ProceduralPool.h"
#include "platform/core/TypeRegistry.h"

void RegisterLevelTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    // The names are spelled out as strings, so renaming a C++ class leaves existing data valid,
    // while changing a string does not.
    types.Register<LevelScript>("LevelScript")
        .Method("GenerateLevelButton", &LevelScript::GenerateLevelButton);
    types.Register<PlatformScript>("PlatformScript");
    types.Register<ProceduralPool>("ProceduralPool");
    types.Register<LevelSpawn>("LevelSpawn");
    types.Register<LevelMatrixManager>("LevelMatrixManager");
    types.Register<LevelMatrixHolder>("LevelMatrixHolder")
        .Method("GenerateList", &LevelMatrixHolder::GenerateList)
        .Method("InsertLevel", &LevelMatrixHolder::InsertLevel);
    // The level generator's assets, by the "type" their files name.
    types.RegisterKind<ILevelGeneratorEntry, LevelUnit>("LevelUnit");
    types.RegisterKind<ILevelGeneratorEntry, LevelModule>("LevelModule");
    types.RegisterKind<ILevelGeneratorEntry, PatternType>("PatternType");
}
