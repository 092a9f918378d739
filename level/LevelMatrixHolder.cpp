/*
 * Answers which track sections make up a level and carries out the edits that build the level
 * list. A lookup runs from GetLevel to SectionsOf, with the asked index or, outside the list, with
 * a record drawn from an interval. GenerateList cuts the list down to the kept stretches and
 * appends rows drawn from LevelMatrixManager, while InsertLevel puts one prepared level at a
 * chosen position. Both edits shift records without adjusting the intervals, which are plain
 * indices into the same list.
 */
#include "level/LevelMatrixHolder.h"

#include <stdexcept>
#include <string>

#include "core/AuthoredBounds.h"
#include "level/LevelMatrixManager.h"
#include "level/TrackSection.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace {
std::string PairText(const char* field, size_t index, const Vector2Int& pair) {
    return std::string("LevelMatrixHolder.") + field + "[" + std::to_string(index) + "] = (" +
           std::to_string(pair.x) + ", " + std::to_string(pair.y) + ")";
}

// Both ends are inclusive: with 11 levels (0, 10) is inside and (0, 11) is not. By the time y is
// cast it is known to be at least x and so not negative.
bool Inside(const Vector2Int& pair, size_t count) {
    return pair.x >= 0 && pair.x <= pair.y && static_cast<size_t>(pair.y) < count;
}
}  // namespace

std::vector<TemplateRef> LevelMatrixHolder::GetLevel(int levelIndex, bool bonus) const {
    // A negative index fails this test as well and is drawn from the intervals like one past the
    // end.
    if (levelIndex >= 0 && levelIndex < static_cast<int>(levels.size()))
        return SectionsOf(static_cast<size_t>(levelIndex));

    // A bonus level keeps its short bonus track past the list too.
    const bool fromBonusRows = bonus && !randomBonusLevelIntervals.empty();
    const std::vector<Vector2Int>& intervals =
        fromBonusRows ? randomBonusLevelIntervals : randomLevelIntervals;
    const char* field = fromBonusRows ? "randomBonusLevelIntervals" : "randomLevelIntervals";
    if (intervals.empty())
        throw std::out_of_range(std::string("LevelMatrixHolder.") + field + " is empty, and level " +
                                std::to_string(levelIndex) + " lies past the list of " +
                                std::to_string(levels.size()) + " levels");
    // The interval is drawn first and the record second, so a short interval weighs as much as a
    // long one: given even draws from (0, 0) and (1, 10), record 0 comes up half the time.
    size_t a = static_cast<size_t>(Random::Range(0, static_cast<int>(intervals.size())));
    const Vector2Int& interval = intervals[a];
    if (!Inside(interval, levels.size()))
        throw std::out_of_range(PairText(field, a, interval) + " does not lie within the list of " +
                                std::to_string(levels.size()) + " levels");
    // The upper bound of Range is exclusive, hence the + 1: interval (3, 5) calls Range(3, 6) and
    // can yield 3, 4 or 5.
    int b = Random::Range(interval.x, interval.y + 1);
    return SectionsOf(static_cast<size_t>(b));
}

std::vector<TemplateRef> LevelMatrixHolder::SectionsOf(size_t record) const {
    // GetLevel of the record, less the slots that name something other than a track section: a
    // racer there would race on its own, a level shell would nest levels without end.
    const LevelInFinalList& level = levels[record];
    std::vector<TemplateRef> sections;
    std::array<const TemplateRef*, 7> slots = level.Slots();
    for (size_t t = 0; t < slots.size(); ++t) {
        const TemplateRef& slot = *slots[t];
        if (!slot) continue;
        // The entry is fresh only the first time a template is met, so TrackSectionProblem runs
        // once per template, while the error below is logged again at each lookup.
        auto [checked, fresh] = slotProblems_.try_emplace(slot);
        if (fresh) checked->second = TrackSectionProblem(*slot);
        const std::string& problem = checked->second;
        if (problem.empty()) {
            sections.push_back(slot);
            continue;
        }
        Log::Error(AuthoredAt(sourceFile(), "LevelMatrixHolder.levels[" + std::to_string(record) +
                                                "].prefabObj" + std::to_string(t)) +
                   ": " + problem + "; the level is built without that slot");
    }
    return sections;
}

void LevelMatrixHolder::GenerateList() {
    // With shouldRecreate off the pairs are not even checked, since the existing list is then kept
    // whole.
    for (size_t k = 0; shouldRecreate && k < levelsToKeep.size(); ++k)
        if (!Inside(levelsToKeep[k], levels.size()))
            throw std::out_of_range(PairText("levelsToKeep", k, levelsToKeep[k]) +
                                    " does not lie within the list of " + std::to_string(levels.size()) +
                                    " levels");

    // Keep step: the kept stretches, in pair order (an overlap keeps a level twice).
    if (shouldRecreate) {
        // Built in a second vector because pairs may overlap or run out of order: (0, 1) and (1,
        // 2) give levels 0, 1, 1, 2. With no pairs the old list is emptied.
        std::vector<LevelInFinalList> kept;
        for (const Vector2Int& pair : levelsToKeep)
            for (int x = pair.x; x <= pair.y; ++x) kept.push_back(levels[static_cast<size_t>(x)]);
        levels = std::move(kept);
    }
    // Counted before the draw step appends, so the figure covers only levels carried over.
    keptLevels_ = static_cast<int>(levels.size());
    droppedRows_ = 0;

    // Draw step.
    std::vector<std::vector<std::optional<LevelPrefabContainer>>> rows =
        Require(LevelMatrixManager::Instance().get(), "LevelMatrixManager in the scene")
            .GetPrefabsList(repeatTime);
    for (size_t row = 0; row < rows.size(); ++row) {
        LevelInFinalList level;
        // The cell's position picks the slot, so a cell that yields nothing leaves a hole instead
        // of shifting later ones. Positions from 7 up fall into Set's default case and are
        // ignored.
        for (size_t t = 0; t < rows[row].size(); ++t) {
            const std::optional<LevelPrefabContainer>& container = rows[row][t];
            if (!container) {
                Log::Warning("level list build: row " + std::to_string(row) + ", cell " + std::to_string(t) +
                             " yielded nothing; its slot stays empty");
                continue;
            }
            if (container->prefabObj) {
                level.Set(static_cast<int>(t), container->prefabObj, container->moduleColor);
                Log::Info("valid");
            } else {
                Log::Info("not valid");
            }
        }
        // Slot 0 decides whether a row becomes a level: one with only later slots filled is
        // dropped and counted.
        if (level.prefabObj0)
            levels.push_back(std::move(level));
        else
            ++droppedRows_;
    }
}

void LevelMatrixHolder::InsertLevel() {
    if (!levelToInsert)
        throw std::invalid_argument(
            "LevelMatrixHolder.levelToInsert is not set: there is no level to insert");
    // An index equal to the size is allowed and appends: with 5 levels, 0 to 5 are accepted.
    if (insertionIndex < 0 || insertionIndex > static_cast<int>(levels.size()))
        throw std::out_of_range("LevelMatrixHolder.insertionIndex " + std::to_string(insertionIndex) +
                                " is outside 0.." + std::to_string(levels.size()));
    levels.insert(levels.begin() + insertionIndex, *levelToInsert);
    // Emptying the request makes a second call throw instead of inserting the same level twice.
    levelToInsert.reset();
    insertionIndex = 0;
}
