/*
 * Checks the HUD of a running scene: panels, level labels, wallet, in-level coin counter, progress
 * bars and the win panel. Tests set the static level count or the player's place, make a request
 * such as SetUI or AddCoin, and run frames before reading labels and active flags, because panels
 * change a frame later and labels count up over time. Stored amounts and counts change at the call
 * itself, so those are compared without a frame in between. The progress marker is tested apart
 * from the fixture on a track of its own.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"
#include "racers/PlayerBehaviour.h"
#include "session/ProgressBarManager.h"
#include "session/WinUIDelays.h"
#include "tests/support/GameScene.h"

namespace {
// The HUD on the main scene with ready-made levels, whose racers exist from the first frame.
class UIManagerTest : public ::testing::Test {
protected:
    GameScene s{GameScene::kReadyMadeScene};
    // Must stay declared after s, because members are initialised in declaration order and this
    // initialiser runs the scene's first frame before it asks for the UI.
    UIManager& ui = [this]() -> UIManager& {
        s.Frame();
        return s.ui();
    }();
};

TEST_F(UIManagerTest, PanelSwitchesOneFrameLaterOrAfterTheStateDelay) {
    s.RunFor(0.1);
    ui.SetUI(UIState::Ingame, false);
    EXPECT_FALSE(ui._inGameUI->activeSelf()) << "never in the frame of the request";
    s.Frame();
    EXPECT_TRUE(ui._inGameUI->activeSelf());
    EXPECT_FALSE(ui._beforeGame->activeSelf());

    // The delay belongs to the Ingame panel alone: the Fail panel requested next still appears
    // after a single frame.
    ui._inGameDelay = 0.5f;
    ui.SetUI(UIState::Fail, false);
    s.Frame();
    EXPECT_TRUE(ui._failUI->activeSelf());
    ui.SetUI(UIState::Ingame, false);
    s.Frame();
    EXPECT_FALSE(ui._failUI->activeSelf()) << "every panel hidden while the delay runs";
    EXPECT_FALSE(ui._inGameUI->activeSelf());
    double shown = s.RunUntil([&] { return ui._inGameUI->activeSelf(); });
    // One frame of the delay has already passed before RunUntil starts counting, so the result may
    // fall just short of 0.5; two frames of tolerance cover that.
    EXPECT_NEAR(shown, 0.5, 2.0 / 60.0);

    ui.SetUI(UIState::falan, false);
    s.Frame();
    EXPECT_TRUE(s.log().Contains("state: 6 is not a panel state"));
}

// LevelCount is the number of levels finished. The win form shows it unchanged, 3, as the level
// just won, while the normal form shows the level to come, 3 + 1 = 4, and the one after it, 5.
TEST_F(UIManagerTest, LevelLabelsInWinFormAndNormalForm) {
    LevelManager::LevelCount = 3;  // the third level has just been won
    PlayerBehaviour::Instance()->currentPlace = 2;
    ui.SetUI(UIState::Win, false);
    s.Frames(2);
    EXPECT_EQ(ui._levelText->text, "LEVEL 3");
    EXPECT_EQ(ui._inGameLevelText->text, "3");
    EXPECT_EQ(ui.BannerText->text, "2nd");

    ui.SetUI(UIState::BeforeGame, false);
    s.Frames(2);
    EXPECT_EQ(ui._levelText->text, "LEVEL 4");
    EXPECT_EQ(ui._inGameLevelText->text, "4");
    EXPECT_EQ(ui._inGameNextLevelText->text, "5");

    // The banner still reads "2nd" from the win above, which is how an untouched label can be told
    // from a rewritten one.
    PlayerBehaviour::Instance()->currentPlace = 4;
    ui.SetUI(UIState::Win, false);
    s.Frames(2);
    EXPECT_EQ(ui.BannerText->text, "2nd") << "fourth or worse keeps the banner";
}

TEST_F(UIManagerTest, WalletCreditsAreStoredAtOnceAndCountedUpLater) {
    s.RunFor(5);  // the start-up count has finished
    ui.coinCount = 120;
    // Brings the label straight to 120, so that the counting checked below starts from a known
    // number.
    ui.SetCoinFast();
    ui.AddCoin(50);
    EXPECT_EQ(s.settings().GetInt("Coin"), 170);
    EXPECT_EQ(s.settings().GetInt("totalCollectedCoinCount"), 50);
    s.RunFor(0.95);
    EXPECT_EQ(ui._coinText->text, "120") << "a second's pause first";
    // This is 2.45 s after the credit: one second of pause and 1.45 s of counting, so the label
    // must lie strictly between 120 and 170. The last check comes at 4.05 s, just past 1 + 3.
    s.RunFor(1.5);
    int halfway = std::stoi(ui._coinText->text);
    EXPECT_GT(halfway, 120);
    EXPECT_LT(halfway, 170);
    s.RunFor(1.6);
    EXPECT_EQ(ui._coinText->text, "170") << "counted over three seconds";
}

TEST_F(UIManagerTest, PurchaseTheWalletCannotCoverIsRefusedWithAPulse) {
    ui.coinCount = 999;
    // The pulse scales the parent of the coin text, so the label itself would show no change of
    // local scale.
    Transform& wallet = *ui._coinText->transform().parent();
    EXPECT_FALSE(ui.ReduceCoin(1000));
    EXPECT_FALSE(s.settings().HasKey("Coin"));
    // The pulse peaks at 1.1 after 0.3 s and is back at 1 by 0.65 s.
    s.RunFor(0.3);
    EXPECT_NEAR(wallet.localScale().x, 1.1f, 0.01f);
    s.RunFor(0.35);
    EXPECT_NEAR(wallet.localScale().x, 1.0f, 0.01f);

    // A price equal to the wallet is accepted and leaves exactly 0. The default of -1 in the next
    // read tells a stored 0 from a missing key.
    ui.coinCount = 1000;
    EXPECT_TRUE(ui.ReduceCoin(1000));
    EXPECT_EQ(ui.coinCount, 0);
    EXPECT_EQ(s.settings().GetInt("Coin", -1), 0);
    EXPECT_TRUE(ui.CanReduceCoin(0));
    EXPECT_FALSE(ui.CanReduceCoin(1));
}

// Sums that would pass the int limits stop there, stored and counted up without wrapping round.
TEST_F(UIManagerTest, WalletSumsSaturateAtTheIntLimits) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    s.RunFor(5);
    // This is 47 below the int limit of 2147483647, so adding 1234 would wrap to a negative
    // number; the lifetime total has only 10 to spare.
    ui.coinCount = 2147483600;
    ui.totalCollectedCoinCount = kMax - 10;
    ui.SetCoinFast();
    ui.AddCoin(1234);
    EXPECT_EQ(ui.coinCount, kMax);
    EXPECT_EQ(ui.totalCollectedCoinCount, kMax);
    EXPECT_EQ(s.settings().GetInt("Coin"), kMax);
    EXPECT_EQ(s.settings().GetInt("totalCollectedCoinCount"), kMax);
    ui.AddCoin(5);
    EXPECT_EQ(ui.coinCount, kMax);

    // A hand-edited wallet far below zero: the purchase check and the count do not wrap either.
    ui.coinCount = kMin + 5;
    // Subtracting this price from the wallet would pass the lower int limit, so a check written as
    // a plain int difference could come out positive.
    EXPECT_FALSE(ui.CanReduceCoin(kMax));
    EXPECT_FALSE(ui.ReduceCoin(100));
    ui.SetCoinFast();
    ui.AddCoin(kMax);
    // The sum is -2147483648 + 5 + 2147483647 = 4. The two ends of the count lie a full 2147483647
    // apart, the largest distance an int can hold.
    EXPECT_EQ(ui.coinCount, 4);
    s.RunFor(2.5);
    const long long shown = std::stoll(ui._coinText->text);
    EXPECT_GT(shown, kMin + 5LL) << "the count runs between its two ends";
    EXPECT_LT(shown, 4);
    s.RunFor(2);
    EXPECT_EQ(ui._coinText->text, "4");
}

// Coins every third frame for a second: the count holds every coin at once and the label is never
// more than the catch-up time behind it, showing the count as soon as the pickups stop.
TEST_F(UIManagerTest, InLevelCounterKeepsUpWithFastPickupsAndPopsOnEach) {
    Transform& pill = ui.inLevelCurrency->transform();
    std::vector<int> counts;  // the count at each frame
    int mostBehind = 0;
    for (int frame = 0; frame < 60; ++frame) {
        if (frame % 3 == 0) {
            // StartRoutine carries out the counting part of the routine at once, before a frame
            // runs: the pickup at frame 0 gives 5, at frame 3 gives 10, and the twentieth, at
            // frame 57, gives 100.
            ui.StartRoutine(ui.SetInLevelCoin(5));
            EXPECT_EQ(ui.coinsGainedThisLevel, 5 * (frame / 3 + 1)) << "counted at the pickup";
        }
        s.Frame();
        counts.push_back(ui.coinsGainedThisLevel);
        int shown = std::stoi(ui._InLevelCoinText->text);
        EXPECT_LE(shown, ui.coinsGainedThisLevel);
        // What the count was inLevelCatchUp (12 frames) ago is the least the label may show.
        size_t back = counts.size() > 12 ? counts.size() - 13 : 0;
        // At frame 20 back is 8, and counts[8] is 15 from the pickups at frames 0, 3 and 6, so the
        // label must show at least 15. Before frame 12 there is no count that old, and the bound
        // is 0.
        EXPECT_GE(shown, frame >= 12 ? counts[back] : 0) << "frame " << frame;
        mostBehind = std::max(mostBehind, ui.coinsGainedThisLevel - shown);
        if (frame == 0) {
            EXPECT_GT(pill.localScale().x, 1.1f) << "a pop on the pickup";
        }
    }
    EXPECT_EQ(ui.coinsGainedThisLevel, 100);
    // Twelve frames hold four pickups of 5 coins, so 20 is the furthest the label may trail.
    EXPECT_LE(mostBehind, 20);
    // The extra 0.02 s is a little more than one frame, enough for the last step of the count to
    // land.
    s.RunFor(ui.inLevelCatchUp + 0.02);
    EXPECT_EQ(ui._InLevelCoinText->text, "100");
    s.RunFor(ui.inLevelPopDuration);
    EXPECT_EQ(pill.localScale(), glm::vec3(1.0f)) << "the pop settles back";

    // In slow motion too, and a reset shows 0 at once.
    Time::SetTimeScale(0.25f);
    ui.StartRoutine(ui.SetInLevelCoin(7));
    // The waiting time is not stretched for the slower game: a count bound to game time would have
    // covered only a quarter of its way by now.
    s.RunFor(ui.inLevelCatchUp + 0.02);
    EXPECT_EQ(ui._InLevelCoinText->text, "107");
    Time::SetTimeScale(1.0f);
    ui.resetGainedCoin();
    s.Frame();
    EXPECT_EQ(ui.coinsGainedThisLevel, 0);
    EXPECT_EQ(ui._InLevelCoinText->text, "0");
}

// The reward of a race won right after a pickup holds that coin.
TEST(InLevelCoinsTest, CoinPickedUpJustBeforeTheFinishIsInTheReward) {
    GameScene s;
    s.StartRace();
    s.ui().StartRoutine(s.ui().SetInLevelCoin(5));
    PlayerBehaviour& player = *s.level().playerChar;
    // No frame runs between pickup and finish, so the label may still lag. The reward must be
    // built from the count: 200 for the race and 5 for the coin.
    player.FinishRace(1);
    EXPECT_EQ(player.CoinsGained, 205);
}

TEST_F(UIManagerTest, BonusLabelOnlyOnBonusLevels) {
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(ui.bonusLabels.empty());
    struct Case {
        int count;
        UIState state;
        bool shown;
    };
    // The level to play is count + 1, so counts 4, 9 and 14 stand for levels 5, 10 and 15. Count 5
    // in the win state means level 5 was just won, and even then the label stays hidden.
    for (const Case& c :
         {Case{3, UIState::BeforeGame, false}, Case{4, UIState::BeforeGame, true},
          Case{4, UIState::Ingame, true}, Case{5, UIState::Ingame, false}, Case{9, UIState::Ingame, true},
          Case{14, UIState::BeforeGame, true}, Case{5, UIState::Win, false}}) {
        LevelManager::LevelCount = c.count;
        PlayerBehaviour::Instance()->currentPlace = 1;
        ui.SetUI(c.state, false);
        s.Frames(2);
        for (const Ref<GameObject>& label : ui.bonusLabels)
            EXPECT_EQ(label->activeSelf(), c.shown)
                << "count " << c.count << ", state " << static_cast<int>(c.state);
    }
}

TEST_F(UIManagerTest, LevelCycleIndicator) {
    ProgressBarManager& bar = *ProgressBarManager::Instance();
    // Returns the indexes of the active marks, so a comparison fails on a missing mark as well as
    // on one too many.
    auto shown = [](const std::vector<Ref<GameObject>>& marks) {
        std::vector<int> active;
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i]->activeSelf()) active.push_back(static_cast<int>(i));
        return active;
    };
    struct Case {
        int count;
        std::vector<int> checks, currents;
        float fill;
    };
    // Two finished levels check marks 0 and 1, make mark 2 current and fill a quarter. After four
    // there is no current mark and the fill is 0.75, and count 10 looks like count 0 because the
    // cycle has started over.
    for (const Case& c : {Case{0, {}, {0}, 0.0f}, Case{2, {0, 1}, {2}, 0.25f},
                          Case{4, {0, 1, 2, 3}, {}, 0.75f}, Case{10, {}, {0}, 0.0f}}) {
        LevelManager::LevelCount = c.count;
        bar.SetBeforeGameProgressBar();
        EXPECT_EQ(shown(bar._checks), c.checks) << "count " << c.count;
        EXPECT_EQ(shown(bar._currents), c.currents) << "count " << c.count;
        EXPECT_FLOAT_EQ(bar.levelFill->fillAmount, c.fill) << "count " << c.count;
    }
}

TEST_F(UIManagerTest, WinPanelRevealsItsPiecesInRealTime) {
    WinUIDelays& reveal = *WinUIDelays::I();
    // The counts on both sides of the switch at 7: below it the next theme is revealed, from it on
    // the other images. The second round also starts with the pieces of the first still showing,
    // so StartJob has to hide them again.
    for (int count : {6, 7}) {
        LevelManager::LevelCount = count;
        Time::SetTimeScale(0.5f);  // the reveal ignores the game's time scale
        reveal.StartJob();
        EXPECT_FALSE(reveal._firstIMG->activeSelf());
        EXPECT_FALSE(reveal._ClaimButton->activeSelf());
        s.RunFor(reveal._nextThemeDelay + 0.05);
        EXPECT_TRUE(reveal._firstIMG->activeSelf());
        EXPECT_EQ(reveal._nextTheme->activeSelf(), count < 7) << "count " << count;
        EXPECT_EQ(reveal.OtherImgs->activeSelf(), count >= 7) << "count " << count;
        EXPECT_FALSE(reveal._ClaimButton->activeSelf());
        s.RunFor(reveal._ClaimButtonDelay);
        EXPECT_TRUE(reveal._RewardParent->activeSelf());
        EXPECT_TRUE(reveal._ClaimButton->activeSelf());
        Time::SetTimeScale(1.0f);
    }
}
}  // namespace

namespace {
// The marker stands at start + share left * (end - start). With 25 of 100 units to go the share is
// 0.25, while the fill shows the part covered, 0.75.
TEST(ProgressBarTest, MarkerRunsFromTheEndToTheStartAsThePlayerNearsTheFinish) {
    GameScene s;
    s.Frame();
    ProgressBarManager& bar = *ProgressBarManager::Instance();
    GameObject* start = s.scene().CreateObject("trackStart");
    GameObject* finish = s.scene().CreateObject("trackEnd");
    GameObject* player = s.scene().CreateObject("player");
    finish->transform().SetPosition(glm::vec3(0, 0, 100));
    bar.SetData(start, finish, player);
    RectElement& marker = *bar._mid->GetComponent<RectElement>();
    glm::vec2 canvas = Input::canvasSize();
    glm::vec2 atStart = bar._start->GetComponent<RectElement>()->CanvasPosition(canvas);
    glm::vec2 atEnd = bar._end->GetComponent<RectElement>()->CanvasPosition(canvas);

    s.Frame();
    EXPECT_NEAR(glm::distance(marker.CanvasPosition(canvas), atEnd), 0.0f, 0.01f)
        << "a full track from the finish";
    player->transform().SetPosition(glm::vec3(0, 0, 75));
    s.Frame();
    EXPECT_NEAR(glm::distance(marker.CanvasPosition(canvas), atStart + 0.25f * (atEnd - atStart)), 0.0f,
                0.01f);
    EXPECT_FLOAT_EQ(bar._fill->fillAmount, 0.75f);
    // The player still stands at 75, so the full bar and the marker at the start come from EndGame
    // and not from the distance.
    bar.EndGame();
    s.Frame();
    EXPECT_NEAR(glm::distance(marker.CanvasPosition(canvas), atStart), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(bar._fill->fillAmount, 1.0f);
}
}  // namespace
