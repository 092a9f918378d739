#pragma once

#include <memory>
#include <vector>

#include "level/ILevelGeneratorEntry.h"
#include "level/Vector2Int.h"

class LevelUnit;

// Wraps one unit with a matrix colour, a draw weight and the level intervals in which a pattern
// may draw it.
class LevelModule : public ILevelGeneratorEntry {
public:
    // The largest draw weight: a pattern's draws stop raising a weight here, and an asset holding
    // more is refused when it loads.
    static constexpr int kMaxMultiplier = 1000000;

    int multiplier = 1;
    std::shared_ptr<LevelUnit> levelUnit;
    std::vector<Vector2Int> moduleSpawnableIntervals;
    glm::vec4 moduleColorOnMatrix = kMatrixGrey;

    std::optional<LevelPrefabContainer> GetPrefab(int levelIndex) override;
    void ClearIndex() override;
    bool CanGetModule(int levelIndex) const;

    void Fields(FieldVisitor& visit) override;
    nlohmann::json DrawState() const override { return {{"multiplier", multiplier}}; }
    const char* kindName() const override { return "LevelModule"; }
};
