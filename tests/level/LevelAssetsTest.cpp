/*
 * Tests the cache, the loader and the saver of level assets on a small set of patterns, modules
 * and units in a temporary folder. Loading the pattern pulls in the modules and units it names,
 * and those refer back to each other, so one load covers the whole graph. The cache is shared by
 * the process and must be cleared whenever files are changed underneath it. Saving compares loaded
 * assets with their last known state and rewrites just those that differ.
 */
#include <gtest/gtest.h>

#include "level/LevelAssets.h"
#include "level/LevelElementHolder.h"
#include "level/LevelModule.h"
#include "level/LevelUnit.h"
#include "level/PatternType.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/Files.h"
#include "tests/level/MatrixData.h"
#include "tests/support/GameScene.h"

namespace {
// Gives each test a fresh folder of matrix data and an empty cache. The types are registered
// before anything is loaded, because asset kinds are looked up by their registered name.
class LevelAssetsTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built after the folder and destroyed before it, so the root always points to an existing
    // directory.
    ResourceRoot root{folder.path()};
    LevelAssetsTest() {
        RegisterGameTypesOnce();
        WriteMatrixData(folder);
        LevelAssets::Clear();
    }
    // Drops the assets read from this test's folder, which would otherwise be handed to the next
    // test under the same paths.
    ~LevelAssetsTest() override { LevelAssets::Clear(); }
};

TEST_F(LevelAssetsTest, OneSharedObjectPerPathWithUnitsAndModulesNamingEachOther) {
    auto pattern = LevelAssets::LoadAs<PatternType>("Matrix/Patterns/P");
    auto unit = LevelAssets::LoadAs<LevelUnit>("Matrix/Units/U1");
    ASSERT_EQ(pattern->levelModules.size(), 2u);
    // Compares pointers, not contents: two equal copies of U1 would fail.
    EXPECT_EQ(pattern->levelModules[0]->levelUnit, unit);
    // The unit holds its module weakly, so the two do not keep each other alive. lock() yields the
    // module here because the pattern still holds it.
    EXPECT_EQ(unit->levelModule.lock(), pattern->levelModules[0]) << "the cycle closes on the same objects";
    EXPECT_EQ(unit->unitPrefabs[1].prefab->path, "Sections/S2");
    EXPECT_EQ(pattern->levelModules[1]->moduleSpawnableIntervals, (std::vector<Vector2Int>{{2, 3}}));
    EXPECT_EQ(unit->DisplayName(), "U1");

    // Cells read paths through the same cache.
    LevelElementHolder row;
    NullReadContext context;
    Codec<LevelElementHolder>::Read(
        nlohmann::json::parse(R"({"element0": "Matrix/Units/U1", "element4": null})"), row, context);
    // Also a pointer comparison: the cell's path must lead to the unit already loaded, and a null
    // cell must leave an empty pointer.
    EXPECT_EQ(row.element0, unit);
    EXPECT_EQ(row.element4, nullptr);
}

TEST_F(LevelAssetsTest, BrokenAssetsNameTheFileAndFieldAndLeaveNothingLoaded) {
    struct Case {
        std::string file, content, message;
    };
    // Each case replaces one file of a valid set: a wrong value type, an unknown or absent kind, a
    // missing back reference, a missing section, a reference of the wrong kind and an unknown
    // field.
    const std::vector<Case> cases = {
        {"Matrix/Modules/M1.json",
         R"({"type": "LevelModule", "multiplier": "many", "levelUnit": "Matrix/Units/U1"})",
         "Matrix/Modules/M1.json: LevelModule.multiplier: expected a whole number"},
        {"Matrix/Modules/M1.json", R"({"type": "LevelModul", "levelUnit": "Matrix/Units/U1"})",
         "Matrix/Modules/M1.json: type: \"LevelModul\" is not a level asset kind (LevelUnit, LevelModule, "
         "PatternType)"},
        {"Matrix/Modules/M1.json", R"({"levelUnit": "Matrix/Units/U1"})",
         "Matrix/Modules/M1.json: type: expected a level asset kind (LevelUnit, LevelModule, PatternType)"},
        {"Matrix/Units/U1.json", R"({"type": "LevelUnit", "unitPrefabs": [{"prefab": "Sections/S1"}]})",
         "Matrix/Units/U1.json: LevelUnit.levelModule: must name the unit's module"},
        {"Matrix/Units/U1.json",
         R"({"type": "LevelUnit", "unitPrefabs": [{"prefab": "Sections/Nope"}], "levelModule": "Matrix/Modules/M1"})",
         "LevelUnit.unitPrefabs[0].prefab: "},
        {"Matrix/Units/U1.json", R"({"type": "LevelUnit", "levelModule": "Matrix/Patterns/P"})",
         "\"Matrix/Patterns/P\" is a PatternType, not a LevelModule"},
        {"Matrix/Units/U1.json", R"({"type": "LevelUnit", "levelModule": "Matrix/Modules/M1", "colour": 3})",
         "LevelUnit.colour: no such field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Restores the full valid set first, so the file broken by the previous case cannot affect
        // this one.
        WriteMatrixData(folder);
        folder.Write(c.file, c.content);
        LevelAssets::Clear();
        try {
            // The broken file is never loaded by name. The pattern reaches it through its modules
            // and their units, so the error has to survive the nested loads and still name the
            // right file.
            LevelAssets::Load("Matrix/Patterns/P");
            FAIL() << "loaded a broken asset";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The cache is deliberately not cleared after the failure. A half-loaded unit kept from it
        // would be returned here in place of the repaired file.
        WriteMatrixData(folder);
        auto unit = LevelAssets::LoadAs<LevelUnit>("Matrix/Units/U1");
        EXPECT_EQ(unit->unitPrefabs.size(), 2u) << "the failed load cached nothing: the fixed file is read";
    }
}

TEST_F(LevelAssetsTest, SavingWritesTheDrawStateOfChangedAssetsOnly) {
    // The raw text is kept, so that even a rewrite with the same values but another layout would
    // be noticed.
    std::string patternBefore = *Files::ReadAll(folder / "Matrix/Patterns/P.json");
    std::string unit2Before = *Files::ReadAll(folder / "Matrix/Units/U2.json");
    auto unit = LevelAssets::LoadAs<LevelUnit>("Matrix/Units/U1");
    auto module = LevelAssets::LoadAs<LevelModule>("Matrix/Modules/M1");
    // Loaded and left alone, so U2 is in the cache when saving and must be skipped for being
    // unchanged, not for being unknown.
    LevelAssets::LoadAs<LevelUnit>("Matrix/Units/U2");
    EXPECT_TRUE(LevelAssets::Changed().empty());
    // Drawing changes the unit's own state, its index and previous prefab, so it counts as changed
    // without a field being set from outside.
    for (int i = 0; i < 3; ++i) unit->GetPrefab(0);
    module->multiplier = 4;

    // The order is part of the check: the module's path comes before the unit's although the unit
    // was loaded and changed first.
    EXPECT_EQ(LevelAssets::Changed(), (std::vector<std::string>{"Matrix/Modules/M1", "Matrix/Units/U1"}));
    std::vector<std::filesystem::path> written = LevelAssets::SaveChanged();
    EXPECT_EQ(written.size(), 2u);
    nlohmann::json savedUnit = nlohmann::json::parse(*Files::ReadAll(folder / "Matrix/Units/U1.json"));
    EXPECT_EQ(savedUnit["index"], 2);
    EXPECT_TRUE(savedUnit["beforeGameObject"].is_string());
    EXPECT_EQ(savedUnit["unitPrefabs"].size(), 2u) << "authored keys stay";
    nlohmann::json savedModule = nlohmann::json::parse(*Files::ReadAll(folder / "Matrix/Modules/M1.json"));
    EXPECT_EQ(savedModule["multiplier"], 4);
    // The colour was never touched by this test, so it must come through the rewrite as it was
    // authored.
    EXPECT_EQ(savedModule["moduleColorOnMatrix"], nlohmann::json::parse("[1, 0, 0, 1]"));
    EXPECT_EQ(*Files::ReadAll(folder / "Matrix/Patterns/P.json"), patternBefore);
    EXPECT_EQ(*Files::ReadAll(folder / "Matrix/Units/U2.json"), unit2Before) << "unchanged: not rewritten";
    EXPECT_TRUE(LevelAssets::SaveChanged().empty()) << "written state is the new baseline";

    // With the cache emptied the unit is read from disk again, which shows that the draw state
    // survives a round trip through the file.
    LevelAssets::Clear();
    auto reloaded = LevelAssets::LoadAs<LevelUnit>("Matrix/Units/U1");
    EXPECT_EQ(reloaded->index, 2);
    EXPECT_EQ(reloaded->beforeGameObject->path, savedUnit["beforeGameObject"].get<std::string>());
}
}  // namespace
