#include "level/PatternType.h"

#include "level/LevelAssets.h"
#include "level/LevelModule.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

std::optional<LevelPrefabContainer> PatternType::GetPrefab(int levelIndex) {
    std::vector<LevelModule*> drawList;
    for (const std::shared_ptr<LevelModule>& module : levelModules)
        if (module && module->CanGetModule(levelIndex))
            for (int k = 0; k < module->multiplier; ++k) drawList.push_back(module.get());

    // Nothing to pick from: the cell yields nothing and no weight changes.
    if (drawList.empty()) {
        Log::Warning("PatternType \"" + DisplayName() + "\": no module may be drawn for level index " +
                     std::to_string(levelIndex) + " (none eligible with a weight above 0)");
        return std::nullopt;
    }

    LevelModule* drawn = drawList[static_cast<size_t>(Random::Range(0, static_cast<int>(drawList.size())))];
    for (const std::shared_ptr<LevelModule>& module : levelModules)
        if (module && module->CanGetModule(levelIndex)) module->multiplier += 1;
    drawn->multiplier = 1;
    return drawn->GetPrefab(levelIndex);
}

void PatternType::ClearIndex() {
    for (const std::shared_ptr<LevelModule>& module : levelModules)
        if (module) module->ClearIndex();
}

void PatternType::Fields(FieldVisitor& visit) {
    visit("levelModules", levelModules);
}
