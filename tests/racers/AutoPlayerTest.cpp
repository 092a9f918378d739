/*
 * Tests AutoPlayer in two ways. The tool tests call SteerTool themselves and read which tool the
 * racer holds; the session test steps a whole game scene, calls Update after every frame, and
 * follows the outcome through results() and the log. SteerTool looks at the surfaces ahead and
 * acts on the tool buttons, so what it can choose depends on the last SwitchTools call. The
 * hand-built cases run in one scene one after another, and each starts with the tool the one
 * before it left in hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "platform/physics/Rigidbody.h"
#include "tests/racers/ToolRowFixture.h"

// The built-in player's choice of tool, on the physics test track and on small hand-built
// stretches, with the real player template and a row of tool buttons wired as in the HUD.

namespace {

using AutoPlayerTest = ToolRowWorld;

TEST_F(AutoPlayerTest, OnTheTestTrackItTakesEachObstaclesToolBeforeItAndTheShoesAfterIt) {
    GameObject* track = Instantiate(Resources::LoadTemplate("Tracks/PhysicsTest"));
    // The track template holds only geometry, so the component that does the pushing is added
    // here.
    FindNamed(*track, "PushVolume")->AddComponent<AutoPushVolume>();
    AddPlayer(glm::vec3(0, 0.75f, 0));
    // All five tools are on offer, so a wrong tool at a mark cannot be blamed on a missing button.
    controller->SwitchTools(
        {ToolIndex::Shoes, ToolIndex::Axe, ToolIndex::Hammer, ToolIndex::Pickaxe, ToolIndex::Oar}, false);
    test.Frame();
    // There is no countdown in this world, so the test opens the race itself, both through the
    // global flag and on the player.
    GameManager::CanPlay = true;
    player->ChangeCanPlay(true);

    // The tool held as the racer passes each mark: just before an obstacle's first face, and on
    // the ground some way past it.
    struct Mark {
        float z;
        int tool;
        const char* where;
    };
    // The marks before obstacles lie 0.7 or 0.8 short of the face, for example 39.2 for the logs
    // at 40, so the change has to be finished before the racer touches anything. The marks after
    // an obstacle leave room for the switch back.
    const Mark marks[] = {
        {30.0f, ToolIndex::Shoes, "on the first ground stretch"},
        {39.2f, ToolIndex::Axe, "before the log stack (z 40)"},
        {47.0f, ToolIndex::Shoes, "past the logs"},
        {54.3f, ToolIndex::Hammer, "before the brick wall (z 55)"},
        {61.0f, ToolIndex::Shoes, "past the wall"},
        {69.3f, ToolIndex::Pickaxe, "before the climbing wall (z 70)"},
        {72.5f, ToolIndex::Pickaxe, "at the climbing face"},
        {84.0f, ToolIndex::Shoes, "past the climbing wall"},
        {89.3f, ToolIndex::Oar, "before the water (z 90)"},
        {110.0f, ToolIndex::Oar, "on the water"},
        {126.0f, ToolIndex::Shoes, "past the water"},
        {160.0f, ToolIndex::Shoes, "after the trampoline"},
    };
    std::map<float, int> seen;
    double start = test.now();
    // The time limit ends the loop if the racer gets stuck; the check on z after it tells the two
    // endings apart.
    while (test.now() - start < 40.0 && player->transform().position().z < 190.0f) {
        test.Frame();
        autoplay.SteerTool(*player, *controller);
        float z = player->transform().position().z;
        // One frame may pass a mark by some distance, so each is recorded at the first frame at or
        // beyond it. emplace leaves an existing key alone, which keeps later frames from
        // overwriting that first reading. The float keys are safe to look up because the same
        // constants are used for storing and finding.
        for (const Mark& m : marks)
            if (z >= m.z) seen.emplace(m.z, Held());
    }
    std::printf("autoplay: the test track in %.2f s\n", test.now() - start);

    EXPECT_GE(player->transform().position().z, 190.0f) << "it got stuck";
    for (const Mark& m : marks) {
        // Checked before indexing, because operator[] would add a missing mark with the value 0,
        // which looks like a real tool index.
        ASSERT_TRUE(seen.count(m.z)) << m.where;
        EXPECT_EQ(seen[m.z], m.tool) << m.where << ": holds the "
                                     << (seen[m.z] >= 0 ? ToolIndex::Name(seen[m.z]) : "nothing");
    }
}

TEST_F(AutoPlayerTest, SurfacesAskForTheirToolsByTagAndByTheirParents) {
    GameObject* climb = scene().CreateObject("ClimbingWall");
    climb->SetTag("climb");
    // A piece tagged as a wall below a climbing object gives a chain with two tags that ask for
    // different tools.
    GameObject* climbWall = scene().CreateObject("Wall", climb);
    climbWall->SetTag("wall");
    GameObject* wall = scene().CreateObject("BrickWall");
    wall->SetTag("wall");
    GameObject* log = scene().CreateObject("LogStack");
    log->SetTag("log");
    struct Case {
        std::string tag;
        GameObject* parent;
        std::optional<int> tool;
    };
    // A piece's own tag is not always the last word. A brick under a wall needs the hammer, but if
    // that wall hangs under a climbing object the pickaxe wins, even over the nearer wall tag.
    // Ground keeps the shoes even there. The empty result means that the object asks for nothing,
    // which is different from asking for the shoes.
    const Case cases[] = {
        {"log", nullptr, ToolIndex::Axe},         {"Untagged", log, ToolIndex::Axe},
        {"wall", nullptr, ToolIndex::Hammer},     {"Brick", wall, ToolIndex::Hammer},
        {"Brick", climbWall, ToolIndex::Pickaxe}, {"wall", climb, ToolIndex::Pickaxe},
        {"Untagged", climb, ToolIndex::Pickaxe},  {"ground", climb, ToolIndex::Shoes},
        {"Water", nullptr, ToolIndex::Oar},       {"ground", nullptr, ToolIndex::Shoes},
        {"Tranbolin", nullptr, ToolIndex::Shoes}, {"Untagged", nullptr, std::nullopt},
        {"enemy", nullptr, std::nullopt},         {"oar", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        GameObject* object = scene().CreateObject("Piece", c.parent);
        object->SetTag(c.tag);
        EXPECT_EQ(SurfaceAhead::ToolForSurface(*object), c.tool)
            << c.tag << " under " << (c.parent ? c.parent->tag() : std::string("nothing"));
    }
}

TEST_F(AutoPlayerTest, ItChoosesOnlyAmongTheOfferedToolsIgnoresLoosePiecesAndCanKeepOneTool) {
    Surface("ground", glm::vec3(0, -0.5f, 10), glm::vec3(3, 1, 40));
    AddPlayer(glm::vec3(0, 0.75f, 0));
    test.Frame();
    player->ChangeCanPlay(false);  // it stands still in front of what the cases put ahead
    ASSERT_EQ(Held(), ToolIndex::Shoes);

    GameObject* water = Surface("Water", glm::vec3(0, -0.5f, 4.5f), glm::vec3(3, 1, 3));
    controller->SwitchTools({ToolIndex::Shoes, ToolIndex::Axe}, false);
    autoplay.SteerTool(*player, *controller);
    test.Frame();
    EXPECT_EQ(Held(), ToolIndex::Shoes) << "no oar button: the shoes stay";

    // The oar comes first in this row, so its button is holder 0, the one whose sprite is checked
    // below.
    controller->SwitchTools({ToolIndex::Oar, ToolIndex::Shoes}, false);
    autoplay.SteerTool(*player, *controller);
    test.Frame();
    EXPECT_EQ(Held(), ToolIndex::Oar) << "the oar button, pressed";
    EXPECT_EQ(controller->ButtonHolders[0].img->sprite, "icon4") << "the tap went through the button";
    scene().Destroy(water);

    // A log stack whose pieces physics has freed is no obstacle any more.
    GameObject* log = Surface("log", glm::vec3(0, 0.7f, 3.5f), glm::vec3(3, 1.4f, 1));
    log->AddComponent<Rigidbody>()->SetKinematic(false);
    // Gravity is off so that the freed stack stays where it is during the wait; being
    // non-kinematic is then the only thing that marks it as loose.
    log->GetComponent<Rigidbody>()->SetUseGravity(false);
    controller->SwitchTools({ToolIndex::Shoes, ToolIndex::Axe, ToolIndex::Oar}, false);
    test.RunFor(0.3);
    autoplay.SteerTool(*player, *controller);
    test.Frame();
    EXPECT_EQ(Held(), ToolIndex::Shoes) << "loose pieces ahead: back on the shoes";

    log->GetComponent<Rigidbody>()->SetKinematic(true);
    test.RunFor(0.3);
    // This second player is steered first, while the shoes are still in hand. The ordinary one
    // then faces the same frozen stack and takes the axe, so keepTool alone explains the
    // difference.
    AutoPlayer shoesOnly;
    shoesOnly.keepTool = ToolIndex::Shoes;
    shoesOnly.SteerTool(*player, *controller);
    test.Frame();
    EXPECT_EQ(Held(), ToolIndex::Shoes) << "a player who keeps the shoes";
    autoplay.SteerTool(*player, *controller);
    test.Frame();
    EXPECT_EQ(Held(), ToolIndex::Axe) << "a frozen log stack ahead";

    // Coins and fail volumes are triggers without a surface tag: they ask for nothing, even
    // inside a log stack's stretch.
    scene().Destroy(log);
    // The parent is tagged as a log but placed 10 units up, out of the way. By its parent's tag
    // the coin would ask for the axe, so only its being a trigger can bring the racer back from
    // the axe to the shoes.
    GameObject* coin = Surface("Untagged", glm::vec3(0, 0.5f, 2.0f), glm::vec3(1, 1, 1),
                               Surface("log", glm::vec3(0, 10, 0), glm::vec3(1)));
    coin->GetComponent<BoxCollider>()->SetTrigger(true);
    test.RunFor(0.3);
    autoplay.SteerTool(*player, *controller);
    test.Frame();
    EXPECT_EQ(Held(), ToolIndex::Shoes) << "a coin is not a log";
}

// The session side on the main scene with ready-made levels (racers that stand still, so the
// test decides when a level is won or failed): start when ready, claim after a win, retry after a
// fail, one log line per result.
TEST(AutoPlayerSessionTest, ItStartsClaimsAndRetriesThroughTheHudButtons) {
    GameScene s{GameScene::kReadyMadeScene};
    AutoPlayer autoplay;
    // Waiting has to go through this helper, since the auto player acts only when Update is
    // called; a plain run of frames would leave it idle.
    auto run = [&](double seconds) {
        double start = s.now();
        while (s.now() - start < seconds) {
            s.Frame();
            autoplay.Update(s.scene());
        }
    };
    double start = s.now();
    while (!s.log().Contains("info: autoplay: level 1 started") && s.now() - start < 30.0) {
        s.Frame();
        autoplay.Update(s.scene());
    }
    ASSERT_TRUE(s.log().Contains("info: autoplay: level 1 started"));
    EXPECT_TRUE(s.game().startable);
    EXPECT_FALSE(s.log().Contains("It's not startable")) << "no tap before the session is ready";
    start = s.now();
    while (!GameManager::CanPlay && s.now() - start < 5.0) {
        s.Frame();
        autoplay.Update(s.scene());
    }
    ASSERT_TRUE(GameManager::CanPlay) << "the countdown ran out and the race is on";
    // Read before the win, so that the sum below holds only if the gained coins are added exactly
    // once.
    int coins = s.ui().coinCount;

    s.game().WinGame();
    run(6.0);
    ASSERT_EQ(autoplay.results().size(), 1u);
    EXPECT_EQ(autoplay.results()[0].outcome, "won");
    EXPECT_EQ(autoplay.results()[0].level, 1);
    // WinGame is called with no frame in between once CanPlay turns true, hence a race time of
    // about 0.
    EXPECT_NEAR(autoplay.results()[0].raceTime, 0.0, 0.1) << "won as the racers were released";
    EXPECT_TRUE(s.log().Contains("info: autoplay: level 1 won"));
    EXPECT_EQ(s.ui().coinCount, coins + PlayerBehaviour::Instance()->CoinsGained) << "claimed once";
    EXPECT_TRUE(s.game().isRun || !s.game().startable) << "the claim button started the transition";

    run(12.0);
    EXPECT_TRUE(s.log().Contains("info: autoplay: level 2 started")) << "the next level, started on its own";
    run(3.0);
    s.game().Fail();
    run(3.0);
    ASSERT_EQ(autoplay.results().size(), 2u);
    EXPECT_EQ(autoplay.results()[1].outcome, "failed");
    EXPECT_EQ(autoplay.results()[1].level, 2);
    run(12.0);
    // LevelCount is 1 while the log speaks of level 2, so the win moved it on and the fail left it
    // alone.
    EXPECT_EQ(LevelManager::LevelCount, 1) << "a retry keeps the count";
    EXPECT_EQ(s.log().Count("info: autoplay: level 2 started"), 2) << "the same level again";

    // Fourth place: the race ends on the fail panel, and its retry is taken.
    run(3.0);
    // A lost race is recorded as "lost" and not "failed", but it is retried in the same way. Level
    // 2 has then started three times: after the win, after the fail and after the loss.
    s.level().playerChar->FinishRace(4);
    run(3.0);
    ASSERT_EQ(autoplay.results().size(), 3u);
    EXPECT_EQ(autoplay.results()[2].outcome, "lost");
    run(12.0);
    EXPECT_EQ(s.log().Count("info: autoplay: level 2 started"), 3) << "retried from the fail panel";
    // rfind with position 0 can match only at the start of the line, so this rejects lines that
    // begin with "error: " and allows the text further in.
    for (const std::string& line : s.log().lines())
        EXPECT_EQ(line.rfind("error: ", 0), std::string::npos) << line;
}

}  // namespace
