/*
 * Feeds the level loader numbers outside their allowed range and checks both the message and what
 * the game does next. Scene fields are pulled to the nearest bound and the level still finishes,
 * which is confirmed by counting the objects that were really made. A module weight in an asset
 * file is refused outright with a LoadError instead, and drawing from a pattern must not push a
 * weight past the same bound.
 */
#include <gtest/gtest.h>

#include <functional>

#include "level/LevelAssets.h"
#include "level/LevelModule.h"
#include "level/PatternType.h"
#include "platform/core/Random.h"
#include "racers/CharacterBehaviour.h"
#include "tests/level/MatrixData.h"
#include "tests/support/GameScene.h"
#include "tests/support/LevelFixture.h"

namespace {
// Counts the objects with this name by walking the tree under `under`, itself included, or under
// every root of the scene when it is null. Children are visited whether or not their parent's name
// matches.
int Named(Scene& scene, const std::string& name, GameObject* under = nullptr) {
    int count = 0;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (o.name() == name) ++count;
        for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    if (under)
        walk(*under);
    else
        for (const auto& root : scene.roots()) walk(*root);
    return count;
}

// An effect pooler with a switch ring of 2 and a coin ring of the given size.
nlohmann::json Pooler(int coinRing) {
    // The coin ring is second in the list, which is why the expected errors name Pools[1]. The
    // switch ring is always valid, so its 2 dots are part of each expected count.
    nlohmann::json pools = nlohmann::json::array(
        {{{"typeOld", "SwitchParticle"}, {"Prefab", "TestSections/Dot"}, {"Size", 2}},
         {{"typeOld", "CoinParticle"}, {"Prefab", "TestSections/Dot"}, {"Size", coinRing}}});
    return {{"name", "Pooler"},
            {"components", {{{"type", "ObjectPooler_Old"}, {"fields", {{"Pools", pools}}}}}}};
}

// A number a designer wrote outside its bounds is an error naming the file and field, and the
// game goes on with the nearest bound.
TEST(DesignerBoundsTest, OutOfBoundValuesAreNamedAndTheNearestBoundIsUsed) {
    // One bad value with the error it must log and a check on the finished level. The check counts
    // objects, since the message alone would not prove which number was used.
    struct Case {
        std::string what;
        nlohmann::json object;  // one scene object beside the level session
        std::string error;
        std::function<void(LevelFixture&)> check;
    };
    const std::vector<Case> cases = {
        {"an effect ring of 5000", Pooler(5000),
         "ObjectPooler_Old.Pools[1].Size: 5000 is outside 0..1024; 1024 is used",
         [](LevelFixture& f) { EXPECT_EQ(Named(f.scene(), "RingDot"), 2 + 1024); }},
        {"an effect ring of -3", Pooler(-3),
         "ObjectPooler_Old.Pools[1].Size: -3 is outside 0..1024; 0 is used",
         [](LevelFixture& f) { EXPECT_EQ(Named(f.scene(), "RingDot"), 2); }},
        {"a line-up of 40",
         {{"name", "LineUp"},
          {"components",
           {{{"type", "LevelSpawn"},
             {"fields", {{"playerCount", 40}, {"level", "TestSections/Lane"}, {"enemy", "Racers/Bot"}}}}}}},
         "LevelSpawn.playerCount: 40 is outside 0..8; 8 is used",
         [](LevelFixture& f) { EXPECT_EQ(Named(f.scene(), "LineUpLane"), 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        f.data.Write("TestSections/Dot.json", R"({"name": "RingDot"})");
        f.data.Write("TestSections/Lane.json", R"({"name": "LineUpLane"})");
        // The object has to be added before LoadLevel, as it belongs to the scene that the call
        // loads.
        f.Extra(c.object);
        f.LoadLevel({});
        f.RunUntilDone();
        EXPECT_TRUE(f.level()._levelIsDone) << "the game goes on";
        // Exactly one error: the other fields of the object are valid, and using the bound must
        // not cause further complaints.
        EXPECT_EQ(f.log().Count("error: "), 1) << f.Errors();
        EXPECT_TRUE(f.log().Contains("LevelTest.json: " + c.error)) << f.Errors();
        c.check(f);
    }
}

TEST(DesignerBoundsTest, PlayerCountIsKeptToOneLanePerRacerUpToEight) {
    // Zero is out of range here, unlike for the line-up above: the level manager's count starts at
    // 1, so both 0 and -4 end up as 1.
    for (auto [written, used] : {std::pair{50, 8}, std::pair{0, 1}, std::pair{-4, 1}}) {
        SCOPED_TRACE(written);
        LevelFixture f;
        f.LoadLevel({}, written);
        f.RunUntilDone();
        ASSERT_TRUE(f.level()._levelIsDone);
        EXPECT_TRUE(f.log().Contains("LevelTest.json: LevelManager.playerCount: " + std::to_string(written) +
                                     " is outside 1..8; " + std::to_string(used) + " is used"))
            << f.Errors();
        // Counts the racers in the scene, so a value that was reported but not applied would show
        // up here.
        EXPECT_EQ(static_cast<int>(f.scene().FindObjectsOfType<CharacterBehaviour>().size()), used);
    }
}

TEST(DesignerBoundsTest, AModuleWeightPastTheBoundIsRefusedAndDrawsStopRaisingWeightsThere) {
    RegisterGameTypesOnce();  // the asset kinds come from the type registry
    TempFolder folder;
    // Declared after the folder and so destroyed before it: the resource root never outlives the
    // directory it points to.
    ResourceRoot root{folder.path()};
    WriteMatrixData(folder);
    // The asset cache is shared by the whole process. Anything left from another test would be
    // returned in place of the files written here.
    LevelAssets::Clear();
    folder.Write("Matrix/Modules/M2.json",
                 R"({"type": "LevelModule", "multiplier": 5000000, "levelUnit": "Matrix/Units/U2",
        "moduleSpawnableIntervals": [[2, 3]]})");
    try {
        LevelAssets::Load("Matrix/Patterns/P");
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("M2.json: LevelModule.multiplier: 5000000 is more than 1000000"),
                  std::string::npos)
            << e.what();
    }

    // At the bound, a draw neither builds a list of a million entries nor goes past it.
    folder.Write("Matrix/Modules/M2.json",
                 R"({"type": "LevelModule", "multiplier": 1000000, "levelUnit": "Matrix/Units/U2",
        "moduleSpawnableIntervals": [[2, 3]]})");
    // The module file has just been rewritten, so the cache is emptied again to have it read from
    // disk.
    LevelAssets::Clear();
    auto pattern = LevelAssets::LoadAs<PatternType>("Matrix/Patterns/P");
    // The other module is lifted to the bound in memory, so whichever one the draw picks, the one
    // left over already stands at the maximum.
    pattern->levelModules[0]->multiplier = LevelModule::kMaxMultiplier;
    Random::Seed(3);
    ASSERT_TRUE(pattern->GetPrefab(2));
    for (const auto& module : pattern->levelModules) {
        EXPECT_GE(module->multiplier, 1);
        EXPECT_LE(module->multiplier, LevelModule::kMaxMultiplier);
    }
    // A draw puts the picked module's weight back to 1. Seeing a 1 proves that the weights were
    // updated, so the upper bound in the loop was really put to the test.
    EXPECT_TRUE(pattern->levelModules[0]->multiplier == 1 || pattern->levelModules[1]->multiplier == 1);
    LevelAssets::Clear();
}
}  // namespace
