/*
 * Rebuilds each row's list of filled cells, then asks those cells for a section at successive
 * level indices.
 */
#include "level/LevelMatrixManager.h"

void LevelMatrixManager::SetLevelElementHolders() {
    for (LevelElementHolder& row : holders) {
        row.entries.clear();
        for (const std::shared_ptr<ILevelGeneratorEntry>* cell : row.Cells())
            if (*cell) row.entries.push_back(*cell);
    }
}

std::vector<std::vector<std::optional<LevelPrefabContainer>>> LevelMatrixManager::GetPrefabsList(
    int repeatTime) {
    SetLevelElementHolders();
    for (LevelElementHolder& row : holders) row.ClearIndices();

    std::vector<std::vector<std::optional<LevelPrefabContainer>>> result;
    for (int r = 0; r < repeatTime; ++r) {
        // With 3 holders and repeatTime 2, the first repetition uses level indices 0, 1, 2 and the
        // second 2, 3, 4.
        for (size_t i = 0; i < holders.size(); ++i) {
            // The repetition number times repeatTime, as the designers' lists were built with it.
            int levelIndex = static_cast<int>(i) + r * repeatTime;
            std::vector<std::optional<LevelPrefabContainer>> list;
            for (const std::shared_ptr<ILevelGeneratorEntry>& entry : holders[i].entries)
                list.push_back(entry->GetPrefab(levelIndex));
            // A row without filled cells adds nothing, so a position in the result need not match
            // one in holders.
            if (!list.empty()) result.push_back(std::move(list));
        }
    }
    return result;
}
