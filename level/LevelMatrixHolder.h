#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "level/LevelInFinalList.h"
#include "level/Vector2Int.h"

// The authored level list: entry n is level n; levels past its end are drawn from chosen
// stretches of it. The designer commands build the list from the level matrix and insert
// hand-made levels.
class LevelMatrixHolder : public Component {
public:
    static Ref<LevelMatrixHolder> Instance() { return FindInstance(_instance); }

    bool canChangeColor = false;
    std::vector<LevelInFinalList> levels;
    std::optional<LevelInFinalList> levelToInsert;
    int insertionIndex = 0;
    std::vector<Vector2Int> levelsToKeep{{0, 10}};
    std::vector<Vector2Int> randomLevelIntervals;
    // Where a bonus level past the list is drawn from (the bonus rows); with none, from
    // randomLevelIntervals like any other level.
    std::vector<Vector2Int> randomBonusLevelIntervals;
    bool shouldRecreate = true;
    int repeatTime = 1;

    // Throws std::out_of_range naming the field when the level lies past the list and no valid
    // interval is there to draw from. A slot naming something other than a track section is left
    // out with an error line naming the list's file, the record and the slot.
    // `bonus`: the level is played as a bonus level, so past the list it is drawn from
    // randomBonusLevelIntervals.
    std::vector<TemplateRef> GetLevel(int levelIndex, bool bonus = false) const;
    // Throws before changing anything when a keep pair lies outside the list.
    void GenerateList();
    // Throws before changing anything when there is no level to insert or the index is outside
    // 0..count.
    void InsertLevel();

    // What the last build did, for the designer's summary.
    int keptLevels() const { return keptLevels_; }
    int droppedRows() const { return droppedRows_; }

    void Fields(FieldVisitor& visit) override {
        visit("canChangeColor", canChangeColor);
        visit("levels", levels);
        visit("levelToInsert", levelToInsert);
        visit("insertionIndex", insertionIndex);
        visit("levelsToKeep", levelsToKeep);
        visit("randomLevelIntervals", randomLevelIntervals);
        visit("randomBonusLevelIntervals", randomBonusLevelIntervals);
        visit("shouldRecreate", shouldRecreate);
        visit("repeatTime", repeatTime);
    }

private:
    std::vector<TemplateRef> SectionsOf(size_t record) const;
    // What keeps each slot template from being a track section, found once per template: the
    // list's templates do not change while the game runs. Holding the ref keeps its key unique.
    mutable std::map<TemplateRef, std::string> slotProblems_;

    int keptLevels_ = 0;
    int droppedRows_ = 0;
    static inline Ref<LevelMatrixHolder> _instance;
};
