/*
 * Forwards generation calls to the wrapped unit and tells whether a level index lies in one of the
 * module's intervals.
 */
#include "level/LevelModule.h"

#include "level/LevelAssets.h"
#include "level/LevelUnit.h"

// Placed straight into a cell, a module ignores its intervals and weight.
std::optional<LevelPrefabContainer> LevelModule::GetPrefab(int levelIndex) {
    if (!levelUnit) throw MissingReference("LevelModule \"" + DisplayName() + "\": levelUnit is not set");
    return levelUnit->GetPrefab(levelIndex);
}

void LevelModule::ClearIndex() {
    if (levelUnit) levelUnit->ClearIndex();
}

// Both ends count: (2, 4) admits 2, 3 and 4. A module without intervals is refused at each index.
bool LevelModule::CanGetModule(int levelIndex) const {
    for (const Vector2Int& interval : moduleSpawnableIntervals)
        if (interval.x <= levelIndex && levelIndex <= interval.y) return true;
    return false;
}

void LevelModule::Fields(FieldVisitor& visit) {
    visit("multiplier", multiplier);
    visit("levelUnit", levelUnit);
    visit("moduleSpawnableIntervals", moduleSpawnableIntervals);
    visit("moduleColorOnMatrix", moduleColorOnMatrix);
}
