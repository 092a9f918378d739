/*
 * Drives the game loop from the opening fade through countdown, race, win or fail and the covered
 * transition to the next level, and checks the state and timing at each stage. The order is fixed:
 * a start tap counts only once the game is startable, a race ends by WinGame or Fail, and
 * WinToBeforeFunction or the claim button leads to the next build. Time advances only through the
 * scene's run calls, whose returned durations are compared with the expected delays. LevelCount
 * and CanPlay are static, while coins, level and haptics are also read back from the settings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/device/Device.h"
#include "platform/device/Haptics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "racers/PlayerBehaviour.h"
#include "session/CameraManager.h"
#include "session/WinUIDelays.h"
#include "tests/support/GameScene.h"

namespace {
// Timings are checked to within a few of these frames, since a condition is noticed only on a
// frame boundary and each chained step can add one.
constexpr double kFrame = 1.0 / 60.0;

float CoverAlpha(GameScene& s) {
    return s.ui().fadeCanvasGroup->alpha;
}

TEST(GameManagerTest, OpeningFadeThenStartTapFreesTheRacersAfterTheCountdown) {
    GameScene s{GameScene::kReadyMadeScene};
    EXPECT_EQ(Device::vSyncCount(), 0);
    EXPECT_EQ(Device::targetFrameRate(), 60);

    // Half a second is still inside the 1 s delay before the fade, so the tap comes too early and
    // the cover is still fully opaque.
    s.RunFor(0.5);
    s.game().BeforeGameStartButton();
    EXPECT_TRUE(s.log().Contains("info: It's not startable"));
    s.Frames(3);
    EXPECT_FALSE(s.ui()._inGameUI->activeSelf()) << "a refused tap changes nothing";
    EXPECT_FALSE(s.ui().startGameCountDownObj->activeSelf());
    EXPECT_TRUE(s.ui()._beforeGame->activeSelf());
    EXPECT_FLOAT_EQ(CoverAlpha(s), 1.0f);

    // 1 s delay, 2 s fade, then three ends of frame.
    double ready = s.RunUntilStartable() + 0.5;
    // RunUntilStartable gives the time it ran, so the 0.5 s already spent is added before
    // comparing with 1 + 2 = 3 s. The five frames of slack take in the three ends of frame.
    EXPECT_NEAR(ready, 3.0, 5 * kFrame);
    EXPECT_FLOAT_EQ(CoverAlpha(s), 0.0f);
    EXPECT_EQ(s.level().playerChar->StartAnim->currentState(), "Ready");
    EXPECT_FALSE(s.level().playerChar->toolsVisible());

    s.game().BeforeGameStartButton();
    EXPECT_EQ(Haptics::playedCount(HapticPulse::LightImpact), 1);
    EXPECT_TRUE(s.ui().startGameCountDownObj->activeSelf());
    EXPECT_FALSE(s.ui().restartButton->gameObject()->activeSelf());
    // Measured from the tap, so this is the length of the countdown alone.
    double freed = s.RunUntil([] { return GameManager::CanPlay; });
    EXPECT_NEAR(freed, 2.5, 1.5 * kFrame);
    EXPECT_TRUE(s.ui()._inGameUI->activeSelf());
    EXPECT_TRUE(s.level().playerChar->canPlay());
    EXPECT_TRUE(s.level().botChars.at(0)->canPlay());
    EXPECT_EQ(s.level().botChars.at(0)->StartAnim->currentState(), "Idle");
    EXPECT_TRUE(s.ui().inLevelCurrency->activeSelf());
    EXPECT_TRUE(s.ui().restartButton->gameObject()->activeSelf());
    EXPECT_TRUE(s.log().Contains("info: Start : 1"));
}

TEST(GameManagerTest, WinShowsThePanelAfterTheWinDelayAndFadesTheBackground) {
    GameScene s{GameScene::kReadyMadeScene};
    s.StartRace();

    s.game().WinGame();
    EXPECT_EQ(LevelManager::LevelCount, 1) << "the count advances at the win";
    EXPECT_EQ(s.settings().GetInt("Level"), 1);
    EXPECT_TRUE(s.log().Contains("info: Win : 1"));
    EXPECT_EQ(s.ui()._coinGainedThisLevelText->text, "0");

    double shown = s.RunUntil([&] { return s.ui()._winUI->activeSelf(); });
    EXPECT_NEAR(shown, 2.5, 2.5 * kFrame);
    EXPECT_EQ(s.ui()._levelText->text, "LEVEL 1") << "win form: the won level";
    CanvasGroup& background = *s.ui().winBackgroundCanvasGroup;
    // The three waits add up to 0.9, 1.4 and 2.6 s after the panel. With a 1 s delay and a 1.5 s
    // fade that is just before the fade, 0.4 s into it, and 0.1 s after its end at 2.5 s.
    s.RunFor(0.9);
    EXPECT_FLOAT_EQ(background.alpha, 0.0f) << "the fade starts 1 s after the panel";
    s.RunFor(0.5);
    EXPECT_GT(background.alpha, 0.0f);
    EXPECT_LT(background.alpha, 1.0f);
    s.RunFor(1.2);
    EXPECT_FLOAT_EQ(background.alpha, 1.0f) << "opaque 1.5 s after the fade began";
}

TEST(GameManagerTest, ContinueRebuildsTheSameLevelAfterAFailAndTheNextAfterAWin) {
    GameScene s{GameScene::kReadyMadeScene};
    s.RunUntilStartable();
    EXPECT_EQ(s.levelName(), "Level1");

    s.StartRace();
    s.game().Fail();
    EXPECT_TRUE(s.log().Contains("info: Lose : 1"));
    s.Frame();
    EXPECT_TRUE(s.ui()._failUI->activeSelf());
    EXPECT_EQ(CameraManager::_target, nullptr);

    s.game().WinToBeforeFunction();
    s.game().WinToBeforeFunction();  // a second request during the transition is ignored
    s.RunUntilStartable();
    EXPECT_EQ(s.levelName(), "Level1");
    EXPECT_EQ(LevelManager::LevelCount, 0);
    // One build at the opening and one for the retry. Had the second request been taken as well,
    // there would be three.
    EXPECT_EQ(s.log().Count("level \"Levels/Level1\" built"), 2);

    s.StartRace();
    s.WinAndContinue();
    s.RunUntilStartable();
    EXPECT_EQ(s.levelName(), "Level2");
    EXPECT_TRUE(s.log().Contains("info: Start : 1"));
    EXPECT_TRUE(s.log().Contains("info: Win : 1"));
    EXPECT_TRUE(s.ui()._beforeGame->activeSelf());
    // LevelCount is 1 here, as it was when the win panel read LEVEL 1. Before a race the text
    // gives the level to come, count + 1, and after a win the one just won.
    EXPECT_EQ(s.ui()._levelText->text, "LEVEL 2");
    EXPECT_FALSE(s.log().Contains("error: ")) << s.log().lines().back();
}

TEST(GameManagerTest, TransitionAfterAWinWaitsBeforeTheCoverAndKeepsTheCoverOpaqueUntilTheLevelIsReady) {
    GameScene s{GameScene::kReadyMadeScene};
    s.StartRace();
    s.game().WinGame();
    // Waits past the 2.5 s win delay, so the panel is up before the next level is requested.
    s.RunFor(3);
    double requested = s.now();
    s.game().WinToBeforeFunction();
    EXPECT_FALSE(s.game().startable);
    s.RunFor(0.9);
    EXPECT_FLOAT_EQ(CoverAlpha(s), 0.0f) << "after a win the cover waits 1 s";
    s.RunUntil([&] { return CoverAlpha(s) >= 1.0f; });
    EXPECT_NEAR(s.now() - requested, 2.5, 3 * kFrame);
    EXPECT_FALSE(s.game().isRun) << "the level was requested as the cover became opaque";
    s.RunUntilStartable();
    // 1 s + 1.5 s fade in, 1 s wait, 1.5 s fade out, three ends of frame.
    EXPECT_NEAR(s.now() - requested, 5.0, 6 * kFrame);
}

// Without a win LevelCount stays the same, so the transition builds the same level a second time.
TEST(GameManagerTest, RetryDuringTheRaceRebuildsTheCurrentLevel) {
    GameScene s{GameScene::kReadyMadeScene};
    s.StartRace();
    s.game().WinToBeforeFunction();
    s.RunUntilStartable();
    EXPECT_EQ(s.levelName(), "Level1");
    EXPECT_EQ(s.log().Count("level \"Levels/Level1\" built"), 2);
}

struct HapticCase {
    std::optional<int> stored;
    bool enabled;
};

TEST(GameManagerTest, HapticsFollowTheStoredKey) {
    // Only an absent key or exactly 1 means enabled; 2 and -1 count as off like 0. A toggle writes
    // plain 0 or 1, so a stored 2 becomes 1.
    for (HapticCase c : {HapticCase{std::nullopt, true}, HapticCase{1, true}, HapticCase{0, false},
                         HapticCase{2, false}, HapticCase{-1, false}}) {
        GameScene s(GameScene::kReadyMadeScene, [&](Settings& settings) {
            if (c.stored) settings.SetInt("isHapticEnabled", *c.stored);
        });
        s.Frame();
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        EXPECT_EQ(s.game().isHapticEnabled, c.enabled);
        EXPECT_EQ(Haptics::enabled(), c.enabled);
        Image& icon = *s.ui().toggleHapticButton->GetComponent<Image>();
        EXPECT_EQ(icon.sprite, c.enabled ? "icon:haptic_on" : "icon:haptic_off");

        s.RunUntilStartable();
        s.game().BeforeGameStartButton();
        // The start tap's pulse shows that the flag reaches the device: with haptics off the same
        // tap plays nothing.
        EXPECT_EQ(Haptics::playedCount(HapticPulse::LightImpact), c.enabled ? 1 : 0);

        s.game().ToggleHaptic();
        // The fallback 99 is neither 0 nor 1, so a toggle that failed to store its value would
        // show up here.
        EXPECT_EQ(s.settings().GetInt("isHapticEnabled", 99), c.enabled ? 0 : 1);
        EXPECT_EQ(Haptics::enabled(), !c.enabled);
        EXPECT_EQ(icon.sprite, c.enabled ? "icon:haptic_off" : "icon:haptic_on");
    }
}

TEST(GameManagerTest, EndMarkerIsPlacedAtFixedXAboveTheGivenPoint) {
    GameScene s{GameScene::kReadyMadeScene};
    s.game().ChangeEedPrefabLaction(glm::vec3(3, 2, 40));
    glm::vec3 placed = s.game().endPrefab->transform().position();
    // The given x of 3 is dropped for the fixed -2.5, y is raised by 1.1 from 2 to 3.1, and z
    // passes through.
    EXPECT_FLOAT_EQ(placed.x, -2.5f);
    EXPECT_FLOAT_EQ(placed.y, 3.1f);
    EXPECT_FLOAT_EQ(placed.z, 40.0f);
}

// Found afresh on each call and dereferenced unchecked, so the scene must already hold a
// WinUIDelays whose claim button has a Button component.
Button& ClaimButton() {
    return *WinUIDelays::I()->_ClaimButton->GetComponent<Button>();
}

// Wins the running race with the given reward and waits until the claim button can be tapped.
void WinWithReward(GameScene& s, int reward) {
    PlayerBehaviour::Instance()->CoinsGained = reward;
    s.game().WinGame();
    s.RunUntil([] { return ClaimButton().IsInteractable(); });
}

TEST(GameManagerTest, ClaimPaysTheRewardOncePerWin) {
    GameScene s{GameScene::kReadyMadeScene};
    s.StartRace();
    // CoinsGained alone must not pay: with 80 set in mid-race, the call leaves the stored coins at
    // 0.
    PlayerBehaviour::Instance()->CoinsGained = 80;
    s.game().addLevelEndCoin();
    EXPECT_EQ(s.settings().GetInt("Coin"), 0) << "nothing to claim before a win";

    WinWithReward(s, 200);
    // The win panel stays up while the cover closes over it, and the player keeps tapping.
    for (int tap = 0; tap < 4; ++tap) {
        // Asserting that the button still takes taps makes the later clicks count: they reach the
        // claim, and the total must stay at 200 over four taps in 2 s.
        ASSERT_TRUE(ClaimButton().IsInteractable()) << "tap " << tap;
        ClaimButton().Click();
        s.RunFor(0.5);
    }
    EXPECT_EQ(s.settings().GetInt("Coin"), 200);
    EXPECT_EQ(s.settings().GetInt("totalCollectedCoinCount"), 200);
    s.RunUntilStartable();
    s.game().addLevelEndCoin();
    EXPECT_EQ(s.settings().GetInt("Coin"), 200) << "the next level has nothing to claim yet";
    EXPECT_EQ(s.ui()._coinText->text, "200");

    s.game().BeforeGameStartButton();
    s.RunFor(3);
    WinWithReward(s, 100);
    ClaimButton().Click();
    // Both clicks land in the same frame, so the claim must be used up at once and not a frame
    // later: 200 + 100 = 300, not 400.
    ClaimButton().Click();
    EXPECT_EQ(s.settings().GetInt("Coin"), 300) << "each win pays its own reward once";
}

TEST(GameManagerTest, RestartButtonIsGoneFromTheWinUntilTheNextCountdownEnds) {
    GameScene s{GameScene::kReadyMadeScene};
    s.StartRace();
    Button& restart = *s.ui().restartButton;
    ASSERT_TRUE(restart.IsInteractable());

    s.game().WinGame();
    EXPECT_FALSE(restart.gameObject()->activeSelf());
    s.RunFor(1);
    restart.Click();  // a tap during the win delay
    // The level is still built only once, so the click on the hidden button did not start a
    // transition that would have skipped the claim.
    EXPECT_FALSE(s.game().isRun);
    EXPECT_EQ(s.log().Count("level \"Levels/Level1\" built"), 1);

    s.RunUntil([] { return ClaimButton().IsInteractable(); });
    EXPECT_FALSE(restart.IsInteractable());
    // Set only after the win and still paid in full, which shows that the amount is read at the
    // claim and not fixed by WinGame.
    PlayerBehaviour::Instance()->CoinsGained = 150;
    ClaimButton().Click();
    EXPECT_EQ(s.settings().GetInt("Coin"), 150) << "the reward is still there to claim";

    s.RunUntilStartable();
    s.game().BeforeGameStartButton();
    // The two waits bracket the 2.5 s countdown: the button is still gone at 2.4 s and back at 2.6
    // s.
    s.RunFor(2.4);
    EXPECT_FALSE(restart.IsInteractable());
    s.RunFor(0.2);
    EXPECT_TRUE(restart.IsInteractable()) << "back as the next race starts";
}

TEST(GameManagerTest, TitleShowsOnlyAsTheAppOpensAndStartIsTakenOnceTheCoverIsGone) {
    GameScene s{GameScene::kReadyMadeScene};
    GameObject& title = *s.ui().titleCard;
    s.RunFor(1.5);
    EXPECT_TRUE(title.activeInHierarchy());
    EXPECT_GT(CoverAlpha(s), 0.5f);

    // One way of getting under a cover: lead brings the scene there, and the shared checks below
    // then wait for it to lift.
    struct Cover {
        const char* after;
        std::function<void()> lead;
    };
    // The cases run in this order on one scene. The opening case ends with an accepted start tap,
    // so the retry first runs 3 s to let that countdown finish before it fails the race.
    for (const Cover& c :
         {Cover{"the opening", [] {}}, Cover{"a retry", [&] {
                                                 s.RunFor(3);
                                                 s.game().Fail();
                                                 s.Frame();
                                                 s.game().WinToBeforeFunction();
                                                 s.RunUntil([&] { return CoverAlpha(s) >= 1.0f; });
                                                 EXPECT_FALSE(title.activeInHierarchy())
                                                     << "the cover between races is plain";
                                             }}}) {
        SCOPED_TRACE(c.after);
        c.lead();
        // Stops at the first frame with the cover gone, so the tap below comes as early as a
        // player could make it.
        s.RunUntil([&] { return CoverAlpha(s) <= 0.0f; });
        ASSERT_TRUE(s.ui()._beforeGame->activeSelf());
        EXPECT_FALSE(title.activeInHierarchy());
        s.game().BeforeGameStartButton();  // a tap in the next frame
        // The log is not cleared between the cases, so this covers the taps made so far in both.
        EXPECT_FALSE(s.log().Contains("It's not startable"));
        EXPECT_TRUE(s.ui().startGameCountDownObj->activeSelf());
    }
}
}  // namespace
