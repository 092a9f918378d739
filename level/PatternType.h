#pragma once

#include <memory>
#include <vector>

#include "level/ILevelGeneratorEntry.h"

class LevelModule;

// Draws one of its modules eligible for the level index, by weight; modules left out grow
// more likely.
class PatternType : public ILevelGeneratorEntry {
public:
    std::vector<std::shared_ptr<LevelModule>> levelModules;

    std::optional<LevelPrefabContainer> GetPrefab(int levelIndex) override;
    void ClearIndex() override;

    void Fields(FieldVisitor& visit) override;
    const char* kindName() const override { return "PatternType"; }
};
