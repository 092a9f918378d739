/*
 * Picks one eligible module by a weighted random draw and returns the prefab that module supplies.
 * The weights live in the modules' own multiplier, and each draw raises them and resets the
 * winner, so the odds shift from call to call.
 */
#include "level/PatternType.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "level/LevelAssets.h"
#include "level/LevelModule.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

std::optional<LevelPrefabContainer> PatternType::GetPrefab(int levelIndex) {
    // The draw list holds each eligible module `multiplier` times; it is walked by weight rather
    // than built, so large weights cost no memory.
    const auto inDrawList = [levelIndex](const std::shared_ptr<LevelModule>& module) {
        return module && module->CanGetModule(levelIndex) && module->multiplier > 0;
    };
    // Summed in a wide type so that the total can be checked against INT_MAX before it is narrowed
    // for the draw.
    long long drawListLength = 0;
    for (const std::shared_ptr<LevelModule>& module : levelModules)
        if (inDrawList(module)) drawListLength += module->multiplier;

    // Nothing to pick from: the cell yields nothing and no weight changes.
    if (drawListLength == 0) {
        Log::Warning("PatternType \"" + DisplayName() + "\": no module may be drawn for level index " +
                     std::to_string(levelIndex) + " (none eligible with a weight above 0)");
        return std::nullopt;
    }
    if (drawListLength > INT_MAX)
        throw std::out_of_range("PatternType \"" + DisplayName() +
                                "\": the weights of its modules add up to " + std::to_string(drawListLength) +
                                ", more than a draw can take");

    long long pick = Random::Range(0, static_cast<int>(drawListLength));
    LevelModule* drawn = nullptr;
    // Each module covers a stretch as long as its multiplier. With weights 2, 3, 1 and pick 4, the
    // first module is passed and leaves 2, which is below 3, so the second is drawn.
    for (const std::shared_ptr<LevelModule>& module : levelModules) {
        if (!inDrawList(module)) continue;
        if (pick < module->multiplier) {
            drawn = module.get();
            break;
        }
        pick -= module->multiplier;
    }
    // Limiting the weight to one below the maximum before adding 1 keeps it within kMaxMultiplier.
    // An eligible module at weight 0 grows to 1 here and can join the next draw.
    for (const std::shared_ptr<LevelModule>& module : levelModules)
        if (module && module->CanGetModule(levelIndex))
            module->multiplier = std::min(module->multiplier, LevelModule::kMaxMultiplier - 1) + 1;
    // Must follow the loop above, which raises the drawn module too; reset earlier, it would end
    // at 2.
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
