/*
 * Tests building, extending and reading the list of levels that a holder component keeps, with a
 * manager component on the same object supplying the matrix rows. Sections are templates made in
 * memory, and lists are compared as strings of section names, so an expected result reads like "L0
 * L1". Matrix cells are filled with recording entries that note the level index of each request,
 * which lets a test check both what was built and what was asked. Keep pairs and rows have to be
 * set before GenerateList is called, because it rewrites holder.levels and the tests read the
 * result back from there.
 */
#include <gtest/gtest.h>

#include "level/LevelMatrixHolder.h"
#include "level/LevelMatrixManager.h"
#include "level/LevelModule.h"
#include "level/LevelUnit.h"
#include "platform/core/Random.h"
#include "tests/support/TestEngine.h"

namespace {
// The prefix "Sections/" is nine characters long and Names cuts exactly that many off again, so
// the two must change together.
TemplateRef Section(const std::string& name) {
    auto section = std::make_shared<ObjectTemplate>();
    section->path = "Sections/" + name;
    section->data = {{"name", name}, {"children", {{{"name", "Exit"}}, {{"name", "Entry"}}}}};
    return section;
}

// Joins the section names with single spaces: "Sections/A" and "Sections/B" give "A B", and a
// level without sections gives an empty string. Each pointer is dereferenced unchecked, so the
// list must hold no null template.
std::string Names(const std::vector<TemplateRef>& level) {
    std::string text;
    for (const TemplateRef& section : level) text += (text.empty() ? "" : " ") + section->path.substr(9);
    return text;
}

LevelInFinalList Level(const std::vector<std::string>& slots) {
    LevelInFinalList level;
    // An empty string leaves its slot unset while the index still moves on, so {"A", "", "C"}
    // fills slots 0 and 2.
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].empty()) level.Set(static_cast<int>(i), Section(slots[i]), {1, 0, 0, 1});
    return level;
}

// Records the level index of every request and answers with a fixed outcome.
class Recorder : public ILevelGeneratorEntry {
public:
    // Empty hands back a container without a section, Nothing hands back no container at all. The
    // build logs the first as "not valid" and warns about the second.
    enum class Answer { Section, Empty, Nothing };
    explicit Recorder(std::string name, Answer answer = Answer::Section)
        : name_(std::move(name)), answer_(answer) {}
    std::optional<LevelPrefabContainer> GetPrefab(int levelIndex) override {
        asked.push_back(levelIndex);
        if (answer_ == Answer::Nothing) return std::nullopt;
        LevelPrefabContainer container;
        // The index was recorded before this line, so the number counts the current request too
        // and the names start at G1, not G0.
        if (answer_ == Answer::Section) container.prefabObj = Section(name_ + std::to_string(asked.size()));
        return container;
    }
    void ClearIndex() override { ++clears; }
    const char* kindName() const override { return "Recorder"; }
    std::vector<int> asked;
    int clears = 0;

private:
    std::string name_;
    Answer answer_;
};

class LevelMatrixTest : public ::testing::Test {
protected:
    TestEngine test;
    GameObject* object = test.scene().CreateObject("matrix");
    // Members are initialised in the order they are declared, so the engine must come before the
    // object and the object before these two references.
    LevelMatrixHolder& holder = *object->AddComponent<LevelMatrixHolder>();
    LevelMatrixManager& matrix = *object->AddComponent<LevelMatrixManager>();

    // Replaces the list with levels whose only section is named after its position, so the name of
    // a drawn level tells which index was picked.
    void Levels(int count) {
        holder.levels.clear();
        for (int i = 0; i < count; ++i) holder.levels.push_back(Level({"L" + std::to_string(i)}));
    }
    std::vector<std::string> List() const {
        std::vector<std::string> list;
        for (const LevelInFinalList& level : holder.levels) list.push_back(Names(level.GetLevel()));
        return list;
    }
};

TEST_F(LevelMatrixTest, SlotsCloseUpAndOnlySevenExist) {
    LevelInFinalList level = Level({"A", "B", "", "D", "", "F"});
    EXPECT_EQ(Names(level.GetLevel()), "A B D F");
    // The slots run from 0 to 6, so 7 and -1 are the nearest indices outside them. Set ignores
    // both without throwing.
    level.Set(7, Section("X"), {});
    level.Set(-1, Section("X"), {});
    EXPECT_EQ(Names(level.GetLevel()), "A B D F");
    EXPECT_EQ(level.color2, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)) << "an empty slot stays grey";
    holder.canChangeColor = true;
    EXPECT_TRUE(level.GetIsColorActive());
}

TEST_F(LevelMatrixTest, LevelsPastTheListAreDrawnFromTheIntervals) {
    Levels(6);
    EXPECT_EQ(Names(holder.GetLevel(5)), "L5");
    // Both ends of an interval count, so (4, 4) holds just level 4 and the draw is certain
    // whatever index is asked for.
    holder.randomLevelIntervals = {{4, 4}};
    for (int n : {6, 7, 100}) EXPECT_EQ(Names(holder.GetLevel(n)), "L4") << n;
    holder.randomLevelIntervals = {{1, 2}, {5, 5}};
    Random::Seed(2);
    // Levels 3 and 4 lie between the two intervals and must not turn up. The fixed seed keeps the
    // 200 draws repeatable.
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Names(holder.GetLevel(6)));
    EXPECT_EQ(seen, (std::set<std::string>{"L1", "L2", "L5"}));

    holder.randomLevelIntervals.clear();
    EXPECT_THROW(holder.GetLevel(6), std::out_of_range);
    // Six levels have the indices 0 to 5, so the end 6 is one too far. The interval is refused
    // with an exception instead of being cut down to (3, 5).
    holder.randomLevelIntervals = {{3, 6}};
    try {
        holder.GetLevel(6);
        FAIL() << "an interval past the list is not drawn from";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(
            e.what(),
            "LevelMatrixHolder.randomLevelIntervals[0] = (3, 6) does not lie within the list of 6 levels");
    }
}

TEST_F(LevelMatrixTest, BonusLevelsPastTheListAreDrawnFromTheBonusIntervals) {
    Levels(10);
    holder.randomLevelIntervals = {{5, 8}};
    holder.randomBonusLevelIntervals = {{4, 4}, {9, 9}};
    Random::Seed(3);
    std::set<std::string> bonus, normal;
    // Both indices lie past the ten levels, so the flag decides which set of intervals is used.
    for (int i = 0; i < 100; ++i) {
        bonus.insert(Names(holder.GetLevel(14, true)));
        normal.insert(Names(holder.GetLevel(15, false)));
    }
    EXPECT_EQ(bonus, (std::set<std::string>{"L4", "L9"}));
    EXPECT_EQ(normal, (std::set<std::string>{"L5", "L6", "L7", "L8"}));
    EXPECT_EQ(Names(holder.GetLevel(4, false)), "L4") << "inside the list the level is the list's";

    // The draw now falls back to (5, 8), and level 9 could only have come from the bonus interval
    // just cleared.
    holder.randomBonusLevelIntervals.clear();
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(Names(holder.GetLevel(14, true)), "L9") << "without bonus intervals the normal ones serve";
    holder.randomBonusLevelIntervals = {{9, 10}};
    try {
        holder.GetLevel(19, true);
        FAIL() << "a bonus interval past the list is not drawn from";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(
            e.what(),
            "LevelMatrixHolder.randomBonusLevelIntervals[0] = (9, 10) does not lie within the list of "
            "10 levels");
    }
}

// The keep pairs are left as the component sets them, which preserves levels 0 to 10, so the built
// levels start at index 11.
TEST_F(LevelMatrixTest, BuildKeepsTheStretchesThenAppendsOneLevelPerRowWithASectionFirst) {
    Levels(14);
    auto good = std::make_shared<Recorder>("G");
    auto empty = std::make_shared<Recorder>("E", Recorder::Answer::Empty);
    auto nothing = std::make_shared<Recorder>("N", Recorder::Answer::Nothing);
    matrix.holders.resize(5);
    matrix.holders[0].element0 = good;
    matrix.holders[0].element3 = good;   // an empty cell between leaves no gap
    matrix.holders[1].element2 = empty;  // first filled cell gives no section: row dropped
    matrix.holders[1].element4 = good;
    matrix.holders[2].element0 = good;
    matrix.holders[2].element1 = empty;  // a cell without a section does leave a gap
    matrix.holders[2].element2 = good;
    matrix.holders[3].element1 = good;
    matrix.holders[3].element5 = nothing;
    // row 4 has no filled cell

    holder.GenerateList();
    std::vector<std::string> list = List();
    ASSERT_EQ(list.size(), 14u) << "eleven kept and three built";
    EXPECT_EQ(list[10], "L10");
    // The names jump from G2 to G4 because row 1 still asked its element4 entry, which answered
    // G3, before the row was dropped.
    EXPECT_EQ(list[11], "G1 G2");
    EXPECT_EQ(list[12], "G4 G5") << "the gap of slot 1 closes up when played";
    EXPECT_EQ(holder.levels[12].prefabObj1, nullptr);
    EXPECT_EQ(holder.levels[12].color2, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)) << "containers carry their colour";
    EXPECT_EQ(list[13], "G6");
    // The shared entry sits in six cells: two in row 0, one in row 1, two in row 2 and one in row
    // 3.
    EXPECT_EQ(good->clears, 6) << "cleared once per cell before the draw";
    EXPECT_EQ(good->asked, (std::vector<int>{0, 0, 1, 2, 2, 3}))
        << "one counter for the shared entry, down the rows";
    EXPECT_EQ(holder.keptLevels(), 11);
    EXPECT_EQ(holder.droppedRows(), 1);
    // Six answers carried a section and two came back without one, from rows 1 and 2. The cell
    // that answered nothing is counted in neither.
    EXPECT_EQ(test.log().Count("info: valid"), 6);
    EXPECT_EQ(test.log().Count("info: not valid"), 2);
    // The cell number counts filled cells only: element5 is the second filled cell of row 3, after
    // element1, and so is cell 1.
    EXPECT_TRUE(test.log().Contains(
        "warning: level list build: row 3, cell 1 yielded nothing; its slot stays empty"));
    EXPECT_EQ(matrix.holders[0].entries.size(), 2u);
    // The colour depends on whether the cell is filled, not on its answer: element0 is unfilled
    // and grey, while element2 is green although it gave no section.
    EXPECT_EQ(matrix.holders[1].GetColor0(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(matrix.holders[1].GetColor2(), glm::vec4(0, 1, 0, 1));
}

TEST_F(LevelMatrixTest, KeepPairsOverlapRepeatAndRefuseStretchesOutsideTheList) {
    Levels(5);
    // Both ends of a pair are kept. Level 1 lies in two pairs and appears twice, level 3 lies in
    // none and goes, so the list again has five levels for the next step.
    holder.levelsToKeep = {{0, 1}, {1, 2}, {4, 4}};
    holder.GenerateList();
    EXPECT_EQ(List(), (std::vector<std::string>{"L0", "L1", "L1", "L2", "L4"}));

    // The first pair is valid, but no part of the list may change before all pairs are checked, so
    // it is not applied either.
    holder.levelsToKeep = {{0, 1}, {3, 5}};
    std::vector<std::string> before = List();
    try {
        holder.GenerateList();
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(),
                     "LevelMatrixHolder.levelsToKeep[1] = (3, 5) does not lie within the list of 5 levels");
    }
    EXPECT_EQ(List(), before) << "nothing changed";

    // The bad pair (3, 5) is still set. With the keep step off it is not checked, so this call
    // does not throw.
    holder.shouldRecreate = false;
    holder.GenerateList();
    EXPECT_EQ(List(), before) << "no keep step, an empty matrix adds nothing";
}

TEST_F(LevelMatrixTest, RepetitionsAskForLevelIndexRowPlusRepetitionTimesRepeatTime) {
    auto cell = std::make_shared<Recorder>("R");
    matrix.holders.resize(3);
    for (LevelElementHolder& row : matrix.holders) row.element6 = cell;
    // Two passes over three rows give six results. The second pass starts at index 2 instead of 3,
    // so index 2 is asked for twice: by the last row of the first pass and the first row of the
    // second.
    auto rows = matrix.GetPrefabsList(2);
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(cell->asked, (std::vector<int>{0, 1, 2, 2, 3, 4}));
}

TEST_F(LevelMatrixTest, InsertPutsTheLevelInPlaceAndRefusesBadRequests) {
    Levels(3);
    holder.levelToInsert = Level({"X", "Y"});
    // An index equal to the size of the list is allowed and appends the level.
    holder.insertionIndex = 3;
    holder.InsertLevel();
    EXPECT_EQ(List(), (std::vector<std::string>{"L0", "L1", "L2", "X Y"}));
    EXPECT_FALSE(holder.levelToInsert);
    EXPECT_EQ(holder.insertionIndex, 0);

    EXPECT_THROW(holder.InsertLevel(), std::invalid_argument) << "nothing to insert";
    holder.levelToInsert = Level({"Z"});
    // The list has four levels by now, so 4 would still append and 5 is the first index to be
    // refused.
    holder.insertionIndex = 5;
    EXPECT_THROW(holder.InsertLevel(), std::out_of_range);
    EXPECT_EQ(holder.levels.size(), 4u);
    EXPECT_TRUE(holder.levelToInsert) << "a refused insert keeps the request";
}
}  // namespace
