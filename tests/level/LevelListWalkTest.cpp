/*
 * Runs the game's real resources through level building and through the author command that makes
 * the level list. The first test builds each listed level in one running scene, the way play moves
 * from level to level, and checks the log, the joints between sections and the lane offsets. The
 * second builds the list twice with one seed in separate copies of the resources and compares what
 * is shown. Both depend on Scenes/Main holding a LevelMatrixHolder and say so when it does not.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/common/AuthorCommands.h"
#include "level/LevelAssets.h"
#include "level/LevelMatrixHolder.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "pooling/ObjectPooler_Old.h"
#include "session/ProgressBarManager.h"
#include "tests/support/LevelFixture.h"

namespace {
// Walks the real level list of the game's Resources, whatever it holds when the test runs.
TEST(LevelListWalkTest, EveryLevelOfTheListBuildsWithoutErrorsAndItsSectionsMeet) {
    GameScene s;
    s.Frame();
    Ref<LevelMatrixHolder> holder = LevelMatrixHolder::Instance();
    ASSERT_TRUE(holder) << "Scenes/Main holds no LevelMatrixHolder: no level list to walk";
    ASSERT_FALSE(holder->levels.empty()) << "the level list is empty: run sidelane-author matrix build";

    for (int n = 0; n < static_cast<int>(holder->levels.size()); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // One scene serves the whole walk, so the log is emptied per level to keep an error from
        // being blamed on the levels after it.
        s.log().Clear();
        LevelManager::LevelCount = n;
        // What the return to the start does before it builds the next level.
        ObjectPooler_Old::I()->ResetPooler();
        ProgressBarManager::Instance()->EndGame();
        Ref<LevelScript> level = s.levels().SendNewLevel();
        // The level is tested before its flag is read, in case the reference is empty. A level
        // that is not done within 5 seconds ends the test at the assertion below, with the last
        // log line as a hint.
        s.RunUntil([&] { return level && level->_levelIsDone; }, 5.0);
        ASSERT_TRUE(level && level->_levelIsDone) << (s.log().lines().empty() ? "" : s.log().lines().back());
        s.Frame();  // the racers' own first frame, as in play
        // rfind with position 0 can match just at the start of the line, so a line that merely
        // mentions an error further on does not fail.
        for (const std::string& line : s.log().lines()) EXPECT_NE(line.rfind("error: ", 0), 0u) << line;

        GameObject& road = *level->_levelRoadParent;
        std::vector<GameObject*> sections = LevelFixture::Sections(road);
        // The two extra sections are the start and the end, which the list does not hold.
        ASSERT_EQ(sections.size(), holder->levels[static_cast<size_t>(n)].GetLevel().size() + 2);
        for (size_t i = 1; i < sections.size(); ++i) {
            glm::vec3 entry = sections[i]->transform().GetChild(1)->position();
            glm::vec3 exit = sections[i - 1]->transform().GetChild(0)->position();
            EXPECT_LT(glm::length(entry - exit), 1e-4f)
                << sections[i]->name() << " after " << sections[i - 1]->name();
        }
        std::vector<GameObject*> lanes;
        GameObject& root = *level->gameObject();
        // Racers are already in the scene here and bots hang under the same root, so a child
        // counts as a lane only if it is not the road and has no character in it.
        for (size_t i = 0; i < root.childCount(); ++i)
            if (root.child(i) != &road && !root.child(i)->GetComponentInChildren<CharacterBehaviour>(true))
                lanes.push_back(root.child(i));
        const int players = s.levels().PlayerCountFor(n);
        ASSERT_EQ(level->playerCount(), players);
        ASSERT_EQ(lanes.size(), static_cast<size_t>(players - 1));
        for (size_t i = 0; i < lanes.size(); ++i) {
            glm::vec3 offset = lanes[i]->transform().position() - road.transform().position();
            // The road is the player's own lane, so copies are numbered from 1. The sign is turned
            // round: a lane number of -1 lies at plus one lane width along x.
            const float along = -s.levels().offsetBetweenLanes *
                                static_cast<float>(s.levels().LaneOf(static_cast<int>(i) + 1, players));
            EXPECT_LT(glm::length(offset - glm::vec3(along, 0, 0)), 1e-4f) << "lane " << i + 1;
        }
    }
}

// The build command writes into the folder it is given, so it gets a full copy and the game's own
// resources stay as they are.
void CopyResources(const std::filesystem::path& to) {
    std::filesystem::copy(GameResourceRoot(), to, std::filesystem::copy_options::recursive);
}

TEST(LevelListWalkTest, TheRealMatrixBuildsTheSameListTwiceFromTheSameSeed) {
    {
        // Lives just for this block, which checks that there is something to build before any
        // folder is copied.
        ResourceRoot game(GameResourceRoot());
        bool found = false;
        std::function<void(const nlohmann::json&, int)> walk = [&](const nlohmann::json& node, int depth) {
            // The depth grows only when a template is followed, which ends the walk if templates
            // refer to each other in a circle. Children keep their depth, since nesting within one
            // file is finite.
            if (found || depth > 8 || !node.is_object()) return;
            if (node.contains("template"))
                walk(Resources::LoadJson(node["template"].get<std::string>()), depth + 1);
            for (const auto& c : node.value("components", nlohmann::json::array()))
                found = found || c.value("type", "") == "LevelMatrixHolder";
            for (const char* list : {"objects", "children"})
                for (const auto& child : node.value(list, nlohmann::json::array())) walk(child, depth);
        };
        walk(Resources::LoadJson("Scenes/Main"), 0);
        ASSERT_TRUE(found) << "Scenes/Main holds no LevelMatrixHolder: nothing to build";
    }
    TempFolder first, second;
    CopyResources(first / "Resources");
    CopyResources(second / "Resources");
    std::string lists[2];
    for (int i = 0; i < 2; ++i) {
        const TempFolder& folder = i == 0 ? first : second;
        std::ostringstream out, err;
        // Declared inside the loop, so the roots in force before the command are taken anew for
        // each pass and the guard ends with it.
        ResourceRoot restore(Resources::Root(), Resources::ExtraRoots());
        int code = RunAuthor(
            {"matrix", "build", "--seed", "42", "--resources", (folder / "Resources").string()}, out, err);
        // Assets loaded from one folder must not be carried into the next command, or the second
        // list could match the first without having been built on its own.
        LevelAssets::Clear();
        ASSERT_EQ(code, 0) << err.str();
        std::ostringstream shown;
        RunAuthor({"matrix", "show", "--resources", (folder / "Resources").string()}, shown, err);
        LevelAssets::Clear();
        lists[i] = shown.str();
    }
    EXPECT_EQ(lists[0], lists[1]);
    // Two outputs that are both empty would also be equal, so the text must contain the heading of
    // a real list.
    EXPECT_NE(lists[0].find("level list: "), std::string::npos);
}
}  // namespace
