#pragma once

#include <memory>
#include <vector>

#include "level/ILevelGeneratorEntry.h"
#include "level/PrefabsAndRandomizable.h"

class LevelModule;

// Hands out its own section templates: first all in order, then at random among the
// randomizable ones, never the same one twice in a row.
class LevelUnit : public ILevelGeneratorEntry {
public:
    std::vector<PrefabsAndRandomizable> unitPrefabs;
    // Weak: the module holds its unit, and the asset loader keeps both alive.
    std::weak_ptr<LevelModule> levelModule;
    int index = 0;
    TemplateRef beforeGameObject;

    std::optional<LevelPrefabContainer> GetPrefab(int levelIndex) override;
    void ClearIndex() override { index = 0; }

    void Fields(FieldVisitor& visit) override;
    nlohmann::json DrawState() const override;
    const char* kindName() const override { return "LevelUnit"; }
};
