#include <gtest/gtest.h>

#include "level/LevelScript.h"
#include "platform/resources/Resources.h"
#include "pooling/ObjectPooler_Old.h"
#include "session/ProgressBarManager.h"
#include "tests/support/CopyRecord.h"
#include "tests/support/GameScene.h"

namespace {
// The lane copies are made straight from the live road; each must come out as building the
// road's authored form would make it, for every section the game ships and for a whole road.
void ExpectCopiesAlike(Scene& scene, GameObject& original, GameObject& shelf) {
    SCOPED_TRACE(original.name());
    CopyRecord direct =
        RecordCopy(scene, [&] { return Resources::Clone(original, std::nullopt, std::nullopt, &shelf); });
    CopyRecord written = RecordCopy(
        scene, [&] { return Resources::CloneBySerializing(original, std::nullopt, std::nullopt, &shelf); });
    EXPECT_EQ(direct.authored, written.authored)
        << "first difference: "
        << nlohmann::json::diff(written.authored, direct.authored).dump().substr(0, 2000);
    EXPECT_EQ(direct.externals, written.externals);
    EXPECT_EQ(direct.madeComponents, written.madeComponents);
}

TEST(LaneCopyTest, CopiesOfEverySectionAndOfABuiltRoadEqualCopiesThroughTheAuthoredForm) {
    GameScene s;
    s.Frame();
    GameObject* shelf = s.scene().CreateObject("Shelf");
    shelf->SetDormant(true);  // the copies stay asleep: only what they were made as counts

    std::vector<std::string> sections = Resources::List("Sections");
    ASSERT_FALSE(sections.empty());
    GameObject* stand = s.scene().CreateObject("Stand");
    for (const std::string& name : sections) {
        GameObject* section =
            Instantiate(Resources::LoadTemplate("Sections/" + name), std::nullopt, std::nullopt, stand);
        ExpectCopiesAlike(s.scene(), *section, *shelf);
    }

    // A road as the level laid it out, started and with its racers set up.
    LevelManager::LevelCount = 3;
    ObjectPooler_Old::I()->ResetPooler();
    ProgressBarManager::Instance()->EndGame();
    Ref<LevelScript> level = s.levels().SendNewLevel();
    s.RunUntil([&] { return level && level->_levelIsDone; }, 5.0);
    ASSERT_TRUE(level && level->_levelIsDone);
    s.Frames(30);
    ExpectCopiesAlike(s.scene(), *level->_levelRoadParent, *shelf);
    ExpectCopiesAlike(s.scene(), *level->gameObject(), *shelf);
}
}  // namespace
