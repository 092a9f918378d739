/*
 * Checks how racers are frozen, freed and finished, how bots choose and are forced to hold tools,
 * and how place and distance change the outcome of a race. The RacerTest cases build racers by
 * hand in a small world, move time forward and read the held tool and the list of recorded spawns,
 * which grows by one when a freed bot switches. The last two tests start a full race in a
 * GameScene, since they need the game's own bots, levels and panels. Durations are real seconds,
 * also where a test slows the time scale.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ToolIndex.h"
#include "platform/core/Random.h"
#include "racers/EnemyBehaviour.h"
#include "racers/FixedTool.h"
#include "racers/PlayerBehaviour.h"
#include "racers/SpeedBoost.h"
#include "racers/ToolSpeedBoost.h"
#include "session/GameControl.h"
#include "tests/racers/RacerFixture.h"
#include "tests/support/GameScene.h"

namespace {

class RacerTest : public RacerWorld {
protected:
    // The default interval of 100 s keeps random switches out of tests that last a few seconds.
    // Equal minimum and maximum make the interval exact, so a test can count on it.
    TestRacer MakeBot(const std::string& name, glm::vec3 position, float minTime = 100.0f,
                      float maxTime = 100.0f) {
        return MakeRacer<EnemyBehaviour>(name, "enemy", position, [&](TestRacer& r) {
            r.as<EnemyBehaviour>().minTime = minTime;
            r.as<EnemyBehaviour>().maxTime = maxTime;
        });
    }

    // Builds a trigger 2 m deep that forces the oar for 5 s. Minimum and maximum delay are equal,
    // so the tool comes exactly 0.5 s after the touch, and the volume opens again 1 s after that.
    FixedTool& MakeFixedToolVolume(glm::vec3 position) {
        FixedTool& volume =
            *MakeVolume("Untagged", position, glm::vec3(4, 2, 2), true)->AddComponent<FixedTool>();
        volume.fixedToolİndex = ToolIndex::Oar;
        volume.time = 5.0f;
        volume.minFixedToolDelay = volume.maxFixedToolDelay = 0.5f;
        volume.CooldownTime = 1.0f;
        return volume;
    }
};

TEST_F(RacerTest, FreezingMakesEveryBodyKinematicAndFreeingMakesThemDynamic) {
    TestRacer r = MakeRacer<CharacterBehaviour>("Racer", "Player", glm::vec3(0));
    test.Frame();
    // Freezing comes first, so the second pass also shows that the bodies return from kinematic to
    // dynamic.
    for (bool canPlay : {false, true}) {
        SCOPED_TRACE(canPlay);
        r.racer->ChangeCanPlay(canPlay);
        EXPECT_EQ(r.racer->canPlay(), canPlay);
        EXPECT_EQ(r.body->isKinematic(), !canPlay);
        for (const ToolObject& tool : r.tools->tools) EXPECT_EQ(tool.toolRb->isKinematic(), !canPlay);
    }
}

TEST_F(RacerTest, HidingToolsSwitchesOnlyTheirRenderers) {
    TestRacer r = MakeRacer<CharacterBehaviour>("Racer", "Player", glm::vec3(0));
    test.Frame();
    // Only the renderers may change: deactivating the tool objects instead would also stop the
    // held tool from working, which the check on the shoes would catch.
    r.racer->ActivateDeactivateTools(false);
    EXPECT_FALSE(r.racer->toolsVisible());
    for (const ToolObject& tool : r.tools->tools) EXPECT_FALSE(tool.renders.at(0)->enabled());
    EXPECT_TRUE(r.tool(ToolIndex::Shoes)->activeSelf()) << "the held tool keeps working while hidden";
    r.racer->ActivateDeactivateTools(true);
    for (const ToolObject& tool : r.tools->tools) EXPECT_TRUE(tool.renders.at(0)->enabled());
}

TEST_F(RacerTest, FinishingRecordsThePlaceRemovesTheToolsFreezesAndPlaysTheFinishState) {
    GameControl& control = *scene().CreateObject("Control")->AddComponent<GameControl>();
    control.finishLevelAnim = "Dance";
    // With an interval of exactly 0.5 s, a bot that went on switching would add about four spawns
    // in the 2 s run at the end.
    TestRacer bot = MakeBot("Bot", glm::vec3(0), 0.5f, 0.5f);
    test.Frame();
    bot.racer->ChangeCanPlay(true);
    ASSERT_EQ(bot.root->GetComponent<EnemyBehaviour>()->randomSwitchRoutine.running(), true);

    bot.racer->FinishRace(2);
    EXPECT_EQ(bot.racer->currentPlace, 2);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(bot.tool(i)->activeSelf());
    EXPECT_FALSE(bot.racer->canPlay());
    EXPECT_TRUE(bot.body->isKinematic());
    EXPECT_EQ(bot.finishAnim->currentState(), "Dance");
    // Counted after FinishRace, so that whatever the finish itself does is not taken for a later
    // switch.
    size_t spawns = Spawns().size();
    test.RunFor(2.0);
    EXPECT_EQ(Spawns().size(), spawns) << "a finished bot switches no more";
}

TEST_F(RacerTest, BotSwitchesAtRandomIntervalsOfRealSecondsInSlowMotionAndNeverPicksTheOar) {
    Random::Seed(7);
    TestRacer bot = MakeBot("Bot", glm::vec3(0), 1.0f, 2.0f);
    test.Frame();
    bot.racer->ChangeCanPlay(false);
    // At half speed, intervals measured in scaled time would come out as 2 to 4 real seconds and
    // break the upper bound below.
    Time::SetTimeScale(0.5f);
    size_t before = Spawns().size();
    bot.racer->ChangeCanPlay(true);
    ASSERT_EQ(Spawns().size(), before + 1) << "freeing a bot switches at once";

    bool heldTheOar = false;
    // At 60 frames a second this is 30 s. Even if each interval were the full 2 s, about 15
    // switches would fit, so the demand for 12 leaves room.
    for (int frame = 0; frame < 30 * 60; ++frame) {
        test.Frame();
        heldTheOar = heldTheOar || bot.held() == ToolType::Oar;
    }
    EXPECT_FALSE(heldTheOar);
    std::vector<SpawnProbe::Start> spawns = Spawns();
    // Drops the spawns from before the bot was freed; what remains starts with the immediate
    // switch, and each later entry ends one random interval.
    spawns.erase(spawns.begin(), spawns.begin() + static_cast<long>(before));
    ASSERT_GE(spawns.size(), 12u);
    double shortest = 10.0, longest = 0.0;
    for (size_t i = 1; i < spawns.size(); ++i) {
        double interval = spawns[i].realtime - spawns[i - 1].realtime;
        shortest = std::min(shortest, interval);
        longest = std::max(longest, interval);
    }
    double frame = test.frameTime();
    // The bounds are widened by one frame because the bot can act only on a frame, not at the
    // exact moment its interval runs out.
    EXPECT_GE(shortest, 1.0 - frame);
    EXPECT_LE(longest, 2.0 + frame);
    EXPECT_GT(longest - shortest, 0.3) << "the interval is drawn anew each time";
}

TEST_F(RacerTest, FrozenBotKeepsItsForcedToolAndSwitchesAgainOnlyWhenFreed) {
    TestRacer bot = MakeBot("Bot", glm::vec3(0), 0.5f, 0.5f);
    test.Frame();
    auto& enemy = bot.as<EnemyBehaviour>();
    enemy.startFixedTool(4, 1.0f);
    EXPECT_EQ(bot.held(), ToolType::Oar);
    enemy.ChangeCanPlay(false);
    EXPECT_FALSE(enemy.fixedToolRoutine.running());
    EXPECT_FALSE(enemy.randomSwitchRoutine.running());
    size_t spawns = Spawns().size();
    // Three seconds outlast both the 1 s of the forced oar and several random intervals of 0.5 s,
    // so a routine that was still alive would show itself.
    test.RunFor(3.0);
    EXPECT_EQ(bot.held(), ToolType::Oar);
    EXPECT_EQ(Spawns().size(), spawns);

    enemy.startFixedTool(1, 1.0f);
    EXPECT_EQ(bot.held(), ToolType::Oar) << "a frozen bot is not forced";
    // Freeing the bot switches it at once. Random switching leaves out the oar, so the held tool
    // must differ, and exactly one spawn is added.
    enemy.ChangeCanPlay(true);
    EXPECT_NE(bot.held(), ToolType::Oar);
    EXPECT_EQ(Spawns().size(), spawns + 1);
}

TEST_F(RacerTest, ForcedToolLastsItsRealTimeThenRandomSwitchingResumes) {
    TestRacer bot = MakeBot("Bot", glm::vec3(0));
    test.Frame();
    bot.racer->ChangeCanPlay(true);
    Time::SetTimeScale(0.5f);
    bot.as<EnemyBehaviour>().startFixedTool(4, 2.0f);
    // Scaled time would stretch the 2 s to 4 s here. The random interval of 100 s cannot end the
    // oar early, so only the end of the forced time can.
    double forcedFor = test.RunUntil([&] { return bot.held() != ToolType::Oar; }, 5.0);
    EXPECT_NEAR(forcedFor, 2.0, 2 * test.frameTime());
}

// The volume's near face is at z = 4. A bot starting at z = 0 with 5 m/s touches it after 0.7 s,
// which puts its own front half a metre ahead of its centre; the bot starting at -1.5 needs 1.0 s.
// The oar comes at 0.7 + 0.5 = 1.2 s, so the second bot arrives during the delay and is ignored.
TEST_F(RacerTest, FixedToolVolumeForcesOnlyTheFirstOfTwoBotsUntilItsCooldownEnds) {
    FixedTool& volume = MakeFixedToolVolume(glm::vec3(0, 0, 5));
    TestRacer first = MakeBot("First", glm::vec3(0, 0, 0));
    TestRacer second = MakeBot("Second", glm::vec3(0, 0, -1.5f));
    test.Frame();
    GameManager::CanPlay = true;
    for (TestRacer* bot : {&first, &second}) {
        bot->racer->ChangeCanPlay(true);
        bot->body->SetVelocity(glm::vec3(0, 0, 5));
    }

    // The first bot touches the volume after 0.7 s, the second 0.3 s later; both pass through.
    double forcedAt = test.RunUntil([&] { return first.held() == ToolType::Oar; }, 3.0);
    EXPECT_NEAR(forcedAt, 0.7 + 0.5, 0.1);
    EXPECT_FALSE(volume.isDelayDone);
    EXPECT_FLOAT_EQ(volume.GivenDelayTime, 0.5f);
    // The cooldown is measured from the moment the tool was forced, not from the touch. It ends
    // about 2.2 s after the start, when the second bot has already left the volume.
    double reopenedAfter = test.RunUntil([&] { return volume.isDelayDone; }, 3.0);
    EXPECT_NEAR(reopenedAfter, 1.0, 0.05);
    EXPECT_NE(second.held(), ToolType::Oar) << "the second bot came while the volume was closed";
    EXPECT_EQ(first.held(), ToolType::Oar);

    // Once open again, the next bot to enter is forced.
    second.root->transform().SetPosition(glm::vec3(0, 0, 2));
    test.RunFor(1.0);
    EXPECT_EQ(second.held(), ToolType::Oar);
}

// A bot passing two volumes close together (the hand-back of the shoes after one obstacle, the
// oar before the water) ends up with the tool of the one it entered last, whichever delay runs
// out first.
TEST_F(RacerTest, OfTwoFixedToolVolumesTheOneTheBotEnteredLastDecidesItsTool) {
    TestRacer bot = MakeBot("Bot", glm::vec3(0));
    test.Frame();
    GameManager::CanPlay = true;
    bot.racer->ChangeCanPlay(true);
    Collider& botCollider = *bot.root->GetComponent<BoxCollider>();
    // The oar volume is entered 0.05 s after the shoes volume. In the first pass the shoes are due
    // at 0.1 s and the oar at 0.55 s; in the second the oar is due at 0.15 s and the shoes at 0.5
    // s, and that late shoe switch must not replace the oar.
    for (auto [shoesDelay, oarDelay] : {std::pair{0.1f, 0.5f}, {0.5f, 0.1f}}) {
        SCOPED_TRACE(shoesDelay);
        // Clears the oar left by the previous pass, so that holding it at the end proves it was
        // forced again.
        bot.tools->Toolswitch(ToolIndex::Axe);
        // Both volumes stand far from the bot and are new in each pass: only the direct calls
        // trigger them, and no earlier cooldown keeps them closed.
        FixedTool& shoes = MakeFixedToolVolume(glm::vec3(50, 0, 0));
        shoes.fixedToolİndex = ToolIndex::Shoes;
        shoes.minFixedToolDelay = shoes.maxFixedToolDelay = shoesDelay;
        FixedTool& oar = MakeFixedToolVolume(glm::vec3(60, 0, 0));
        oar.minFixedToolDelay = oar.maxFixedToolDelay = oarDelay;
        shoes.CallFixedTool(botCollider);
        test.RunFor(0.05);
        oar.CallFixedTool(botCollider);
        test.RunFor(1.0);
        EXPECT_EQ(bot.held(), ToolType::Oar);
    }
}

TEST_F(RacerTest, FixedToolVolumeIgnoresThePlayerAndAStoppedRaceAndSurvivesALostBot) {
    FixedTool& volume = MakeFixedToolVolume(glm::vec3(0, 0, 50));
    TestRacer player = MakeRacer<PlayerBehaviour>("Player", "Player", glm::vec3(0));
    TestRacer bot = MakeBot("Bot", glm::vec3(5, 0, 0));
    test.Frame();
    Collider& playerCollider = *player.root->GetComponent<BoxCollider>();
    Collider& botCollider = *bot.root->GetComponent<BoxCollider>();

    volume.CallFixedTool(botCollider);
    EXPECT_TRUE(volume.isDelayDone) << "not while the race is stopped";
    GameManager::CanPlay = true;
    volume.CallFixedTool(playerCollider);
    EXPECT_TRUE(volume.isDelayDone) << "the player never triggers it";

    bot.racer->ChangeCanPlay(true);
    volume.CallFixedTool(botCollider);
    EXPECT_FALSE(volume.isDelayDone);
    // The racer component goes while the 0.5 s delay is still running. Delay and cooldown together
    // take 1.5 s, so after 1.6 s the volume must be open again.
    Destroy(bot.racer);
    test.RunFor(1.6);
    EXPECT_NE(bot.held(), ToolType::Oar);
    EXPECT_TRUE(volume.isDelayDone) << "the cooldown follows even when nothing was forced";
}

TEST_F(RacerTest, SpeedFactorRaisesTheBotsTrackSpeedsButNotThePushes) {
    TestRacer r = MakeBot("Bot", glm::vec3(0));
    SpeedBoost& held = *r.root->AddComponent<SpeedBoost>();
    held.playerRb = r.body;
    ToolSpeedBoost& axe = *r.tool(ToolIndex::Axe)->AddComponent<ToolSpeedBoost>();
    axe.tool = ToolSpeedBoost::Tool::Axe;
    axe.playerRb = r.body;
    axe.axeToGroundBoost = axe.hammerToGroundBoost = 9.0f;
    axe.speedBoost = glm::vec3(0, 14, 20);
    test.Frame();

    EnemyBehaviour& bot = r.as<EnemyBehaviour>();
    EXPECT_FLOAT_EQ(bot.speedFactor, 1.0f);
    // The factor multiplies the speeds set on the ground: 15 becomes 18 for the held speed and 9
    // becomes 10.8 for axe and hammer.
    bot.ApplySpeedFactor(1.2f);
    EXPECT_FLOAT_EQ(bot.speedFactor, 1.2f);
    EXPECT_FLOAT_EQ(held.heldSpeed, 18.0f);
    EXPECT_FLOAT_EQ(axe.axeToGroundBoost, 10.8f);
    EXPECT_FLOAT_EQ(axe.hammerToGroundBoost, 10.8f);
    EXPECT_EQ(axe.speedBoost, glm::vec3(0, 14, 20)) << "an obstacle's push stays as it is";

    // In play: the shoes hold the faster bot at its own held speed.
    r.racer->ChangeCanPlay(true);
    r.body->SetVelocity(glm::vec3(0, 0, 5));
    // A positive count stands in for a shoe contact. The frame below holds a single physics step,
    // which must lift the forward speed from 5 to 18.
    held.count = 1;
    test.engine().Frame(1.0f / 150.0f);
    EXPECT_NEAR(r.body->velocity().z, 18.0f, 1e-4f);
}

// The bots of the game's own template catch up with a player who pulls away: from 4 m behind
// the player their pace grows, up to 1.15 times at 14 m, but never past 1.12 times; level with
// the player or ahead of it they keep their own pace, and their held speed follows the pace.
TEST(EnemyBehaviourTest, ABotFallingBehindThePlayerCatchesUpUpToItsPaceCap) {
    GameScene s;
    s.StartRace();
    auto& bot = dynamic_cast<EnemyBehaviour&>(*s.level().botChars.at(0));
    SpeedBoost& held = Require(bot.gameObject()->GetComponentInChildren<SpeedBoost>(true));
    // Read once before the cases: each expected speed is this value times the pace, so factors
    // piling up from one Update to the next would fail.
    const float heldAtOwnPace = held.heldSpeed;
    const float playerZ = PlayerBehaviour::Instance()->transform().position().z;
    struct Case {
        float behind;
        float pace;
    };
    // Between 4 m and 14 m the pace grows by 0.015 per metre: at 9 m it is 1 + 5 * 0.015 = 1.075.
    // The cap of 1.12 is reached at 12 m, so 30 m gives no more. The last case shows that a bot
    // that has caught up drops back to its own pace.
    for (Case c : {Case{-5.0f, 1.0f}, Case{0.0f, 1.0f}, Case{4.0f, 1.0f}, Case{9.0f, 1.075f},
                   Case{30.0f, 1.12f}, Case{1.0f, 1.0f}}) {
        SCOPED_TRACE(c.behind);
        glm::vec3 at = bot.transform().position();
        bot.transform().SetPosition({at.x, at.y, playerZ - c.behind});
        // Called directly, without a frame, so that neither racer moves and the distance is
        // exactly the one set above.
        bot.Update();
        EXPECT_NEAR(bot.pace(), c.pace, 1e-5f);
        EXPECT_NEAR(held.heldSpeed, heldAtOwnPace * c.pace, 1e-4f);
    }
}

struct PlaceCase {
    int place;
    int coinsGained;
    bool wins;
};

// Places 1 to 3 win with their bonus; fourth or worse ends the race as a lost level on the fail
// panel, with the count unchanged and a retry accepted.
TEST(PlayerBehaviourTest, PlaceDecidesTheBonusTheWinAndThePanel) {
    // Each winner keeps the 30 coins collected and gains 200, 100 or 50 on top, giving 230, 130
    // and 80. From fourth place on CoinsGained is 0, so the collected 30 do not count either.
    for (PlaceCase c : {PlaceCase{1, 230, true}, PlaceCase{2, 130, true}, PlaceCase{3, 80, true},
                        PlaceCase{4, 0, false}, PlaceCase{6, 0, false}}) {
        SCOPED_TRACE(c.place);
        // A new scene for each place keeps coins, level count and panels of one finish out of the
        // next.
        GameScene s;
        s.StartRace();
        int count = s.levels().GetLevelCount();
        s.ui().coinsGainedThisLevel = 30;
        PlayerBehaviour& player = *s.level().playerChar;
        player.FinishRace(c.place);
        EXPECT_EQ(player.currentPlace, c.place);
        EXPECT_FALSE(player.canPlay());
        EXPECT_EQ(player.CoinsGained, c.coinsGained);
        EXPECT_EQ(s.game().isWin, c.wins);
        EXPECT_EQ(s.levels().GetLevelCount(), count + (c.wins ? 1 : 0));
        // The panel is not checked right after the finish; 3.5 s give it time to come up.
        s.RunFor(3.5);
        EXPECT_EQ(s.ui()._winUI->activeSelf(), c.wins);
        EXPECT_EQ(s.ui()._failUI->activeSelf(), !c.wins);
        if (c.wins) continue;
        // Taken before the retry, because the level that becomes startable afterwards must have
        // the same name.
        std::string name = s.levelName();
        s.game().WinToBeforeFunction();
        EXPECT_TRUE(s.game().isRun) << "the fail panel's retry is taken";
        s.RunUntilStartable();
        EXPECT_EQ(s.levelName(), name) << "a lost level is played again";
    }
}

}  // namespace
