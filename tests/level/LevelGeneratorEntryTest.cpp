/*
 * Checks how a section template is drawn for a level, from the single unit up to the weighted
 * pattern. A LevelUnit first hands out its templates in order and then draws at random among those
 * marked randomizable. A LevelModule adds its colour to what its unit gives, and a PatternType
 * picks among the modules allowed at a level index, shifting their weights after each draw. The
 * objects are built by hand in memory, and fixed seeds keep the random tests repeatable.
 */
#include <gtest/gtest.h>

#include <map>

#include "level/LevelModule.h"
#include "level/LevelUnit.h"
#include "level/PatternType.h"
#include "platform/core/Random.h"
#include "tests/support/TestEngine.h"

namespace {
// The template carries nothing but a path, which serves as its identity when the draws are
// compared.
TemplateRef Section(const std::string& name) {
    auto section = std::make_shared<ObjectTemplate>();
    section->path = name;
    return section;
}

// Keeps two outcomes apart: "none" means that no container was handed out, "empty" that a
// container came without a template.
std::string Name(const std::optional<LevelPrefabContainer>& container) {
    if (!container) return "none";
    return container->prefabObj ? container->prefabObj->path : "empty";
}

// A module and its unit holding the named templates; `randomizable` marks each one.
struct Wrapped {
    std::shared_ptr<LevelModule> module = std::make_shared<LevelModule>();
    std::shared_ptr<LevelUnit> unit = std::make_shared<LevelUnit>();
    std::map<std::string, TemplateRef> sections;

    // Both lists are read by the same index, so randomizable needs at least as many entries as
    // names.
    Wrapped(const std::vector<std::string>& names, const std::vector<bool>& randomizable) {
        for (size_t i = 0; i < names.size(); ++i) {
            sections[names[i]] = Section(names[i]);
            unit->unitPrefabs.push_back({randomizable[i], sections[names[i]]});
        }
        // Module and unit must refer to each other: drawing through the module needs the unit, and
        // a unit without its module throws when drawn from.
        unit->levelModule = module;
        module->levelUnit = unit;
        module->moduleColorOnMatrix = {0.1f, 0.2f, 0.3f, 1.0f};
    }
    std::vector<std::string> Draw(int count) {
        std::vector<std::string> drawn;
        for (int i = 0; i < count; ++i) drawn.push_back(Name(unit->GetPrefab(i)));
        return drawn;
    }
};

TEST(LevelUnitTest, HandOutSequences) {
    struct Case {
        std::string what;
        std::vector<std::string> names;
        std::vector<bool> randomizable;
        std::vector<std::string> expected;  // "*" is any random draw
    };
    // After the ordered run, a random draw may not repeat the last random draw unless the unit has
    // a single template. With A fixed and B randomizable the run gives A, B; the first random draw
    // may be B because none came before it, and then B is barred and nothing is left, hence
    // "none".
    const std::vector<Case> cases = {
        {"single randomizable", {"A"}, {true}, {"A", "A", "A", "A"}},
        {"single fixed", {"A"}, {false}, {"A", "none", "none"}},
        {"two, one randomizable", {"A", "B"}, {false, true}, {"A", "B", "B", "none", "none"}},
        {"two, none randomizable", {"A", "B"}, {false, false}, {"A", "B", "none"}},
        {"none at all", {}, {}, {"none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wrapped w(c.names, c.randomizable);
        EXPECT_EQ(w.Draw(static_cast<int>(c.expected.size())), c.expected);
    }
}

TEST(LevelUnitTest, RunsInOrderThenRandomlyNeverTheLastRandomDrawTwice) {
    Random::Seed(11);
    Wrapped w({"A", "B", "C"}, {true, true, true});
    std::vector<std::string> drawn = w.Draw(400);
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 3),
              (std::vector<std::string>{"A", "B", "C"}));
    std::map<std::string, int> counts;
    // Starts at 4 because draw 3 is the first random one. It has no earlier random draw to avoid
    // and may repeat the C that ended the ordered run at draw 2.
    for (size_t i = 4; i < drawn.size(); ++i) {
        EXPECT_NE(drawn[i], drawn[i - 1]) << "draw " << i;
        ++counts[drawn[i]];
    }
    EXPECT_EQ(counts.size(), 3u) << "every randomizable template comes up";
    EXPECT_EQ(w.unit->index, 3) << "the ordered run stays finished";

    // ClearIndex starts the ordered run again and keeps the last random draw.
    TemplateRef last = w.unit->beforeGameObject;
    w.unit->ClearIndex();
    EXPECT_EQ(w.unit->beforeGameObject, last);
    EXPECT_EQ(w.Draw(3), (std::vector<std::string>{"A", "B", "C"}));
    // The three ordered draws in between do not count as random draws, so the template remembered
    // from before ClearIndex is still barred here.
    EXPECT_NE(Name(w.unit->GetPrefab(0)), last->path);
}

TEST(LevelUnitTest, ContainersCarryTheModuleColourAndAMissingModuleIsReported) {
    Wrapped w({"A"}, {true});
    std::optional<LevelPrefabContainer> container =
        w.module->GetPrefab(99);  // a module in a cell ignores intervals
    ASSERT_TRUE(container);
    EXPECT_EQ(container->moduleColor, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(container->unitListIndex, 0);
    EXPECT_EQ(w.module->GetColor(), glm::vec4(0, 1, 0, 1)) << "every filled cell shows green";

    LevelUnit orphan;
    orphan.unitPrefabs.push_back({true, Section("A")});
    // A missing link in either direction throws: first a unit without a module, then a module
    // without a unit.
    EXPECT_THROW(orphan.GetPrefab(0), MissingReference);
    EXPECT_THROW(LevelModule().GetPrefab(0), MissingReference);
}

TEST(PatternTypeTest, DrawnModuleDropsToOneAndTheOtherEligibleOnesGrow) {
    TestEngine test;
    Wrapped m1({"A"}, {true}), m2({"B"}, {true}), outside({"C"}, {true});
    // Intervals include both ends, and a module may have several. At index 3 both m1 and m2 are
    // eligible, the latter through (3, 3); at 15 just m2 is, through (10, 20); at 30 none is.
    m1.module->moduleSpawnableIntervals = {{0, 5}};
    m2.module->moduleSpawnableIntervals = {{3, 3}, {10, 20}};
    outside.module->moduleSpawnableIntervals = {{6, 9}};
    outside.module->multiplier = 7;
    PatternType pattern;
    pattern.levelModules = {m1.module, m2.module, outside.module};

    // Force M1: M2 has weight 0 for one draw.
    m2.module->multiplier = 0;
    EXPECT_EQ(Name(pattern.GetPrefab(3)), "A");
    EXPECT_EQ(m1.module->multiplier, 1);
    EXPECT_EQ(m2.module->multiplier, 1) << "eligible with weight 0: grows to 1";
    EXPECT_EQ(outside.module->multiplier, 7) << "not eligible at 3: keeps its weight";

    // Both eligible modules now weigh 1, so either may come up. The checks below first work out
    // which one was drawn and then expect that one at 1 and its rival at 1 + 1 = 2.
    m2.module->multiplier = 1;
    Random::Seed(3);
    std::string first = Name(pattern.GetPrefab(3));
    LevelModule& drawn = first == "A" ? *m1.module : *m2.module;
    LevelModule& other = first == "A" ? *m2.module : *m1.module;
    EXPECT_EQ(drawn.multiplier, 1);
    EXPECT_EQ(other.multiplier, 2);
    EXPECT_EQ(outside.module->multiplier, 7);
    EXPECT_EQ(Name(pattern.GetPrefab(15)), "B") << "only M2 is eligible at 15";

    EXPECT_EQ(Name(pattern.GetPrefab(30)), "none") << "nothing eligible: no container";
    EXPECT_TRUE(test.log().Contains(
        "warning: PatternType \"PatternType\": no module may be drawn for level index 30"));
    EXPECT_EQ(outside.module->multiplier, 7);

    pattern.ClearIndex();
    EXPECT_EQ(m1.unit->index, 0);
    EXPECT_EQ(outside.unit->index, 0);
}

TEST(PatternTypeTest, ChancesFollowTheWeights) {
    Wrapped m1({"A"}, {true}), m2({"B"}, {true});
    m1.module->moduleSpawnableIntervals = m2.module->moduleSpawnableIntervals = {{0, 0}};
    PatternType pattern;
    pattern.levelModules = {m1.module, m2.module};
    Random::Seed(5);
    int a = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        // Each draw changes the weights, so they are put back to 3 and 1 every time. The chance of
        // A is then 3 / (3 + 1) = 0.75, and over 4000 draws the tolerance of 0.03 is more than
        // four standard deviations.
        m1.module->multiplier = 3;
        m2.module->multiplier = 1;
        if (Name(pattern.GetPrefab(0)) == "A") ++a;
    }
    EXPECT_NEAR(static_cast<double>(a) / draws, 0.75, 0.03);
}
}  // namespace
