/*
 * Checks that interface sounds follow the game's events: the countdown, the wallet's count, button
 * taps and purchases. Each test drives the real scene and then counts the sources that are playing
 * a given clip at that moment. A sound is therefore only seen while it lasts, and the time at
 * which a test looks matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "session/GameControl.h"
#include "session/UpgradeManager.h"
#include "sound/UISounds.h"
#include "tests/support/GameScene.h"

namespace {

class UISoundsTest : public ::testing::Test {
protected:
    UISoundsTest() { AudioMixer::ResetMain(); }
    ~UISoundsTest() override { AudioMixer::ResetMain(); }

    // How many sources play the first variation of `key` now.
    static int Sounding(const std::string& key) {
        int count = 0;
        for (const AudioSource* source : AudioSource::All())
            count += source->isPlaying() && source->clip && source->clip->path() == "Sounds/" + key + "1";
        return count;
    }

    GameScene s{GameScene::kReadyMadeScene};
};

TEST_F(UISoundsTest, TheCountdownBeepsOnEachNumberAndSaysGoAsTheRacersSetOff) {
    s.RunUntilStartable();
    s.game().BeforeGameStartButton();
    // The countdown has three numbers, each lasting a third of the delay before the start.
    const double beat = GameControl::I()->gameStartAfterPress / 3.0;
    struct Moment {
        double at;
        int beeps, go;
    };
    double now = 0;
    for (const Moment& m :
         {Moment{0.05, 1, 0}, Moment{0.5, 0, 0}, Moment{beat + 0.05, 1, 0}, Moment{2 * beat + 0.05, 1, 0},
          Moment{2 * beat + 0.5, 0, 0}, Moment{3 * beat + 0.05, 0, 1}}) {
        // The moments are measured from the button press, so only the difference to the last one
        // is run: 0.05 s first, then 0.45 s to reach 0.5.
        s.RunFor(m.at - now);
        now = m.at;
        EXPECT_EQ(Sounding("CountdownBeep"), m.beeps) << "at " << m.at << " s";
        EXPECT_EQ(Sounding("CountdownGo"), m.go) << "at " << m.at << " s";
    }
    EXPECT_TRUE(GameManager::CanPlay) << "the go comes as the racers are let go";
}

TEST_F(UISoundsTest, TheWalletTicksWhileItCountsAndAButtonTaps) {
    s.RunFor(5);  // the opening count of the stored wallet is over
    s.ui().AddCoin(300);
    int ticks = 0;
    bool was = false;
    for (double t = 0; t < 4.5; t += s.frameTime()) {
        s.Frame();
        const bool ticking = Sounding("CoinTick") > 0;
        // Counts a tick only in the frame where it begins; one that sounds for several frames
        // still counts once.
        ticks += ticking && !was;
        was = ticking;
    }
    // Three seconds of counting, a tick at most every tickInterval, none before the count.
    const double most = 3.0 / UISounds::I()->tickInterval;
    // Ticks that run into each other count as one, so the lower bound is loose. The upper bound
    // allows one extra for a tick right at the start.
    EXPECT_GT(ticks, 0.5 * most);
    EXPECT_LE(ticks, most + 1);
    EXPECT_EQ(s.ui()._coinText->text, "300");

    EXPECT_EQ(Sounding("ButtonTap"), 0);
    // Pressed twice without a frame in between, so both taps are still sounding when they are
    // counted.
    s.ui().sfxButton->onClick.Invoke();
    s.ui().sfxButton->onClick.Invoke();
    EXPECT_EQ(Sounding("ButtonTap"), 2);
}

TEST_F(UISoundsTest, APurchaseSoundsOnlyWhenTheWalletPays) {
    s.RunFor(5);
    UpgradeManager& upgrades = *UpgradeManager::I();
    upgrades.Buy(1);  // an empty wallet: refused
    s.Frame();
    EXPECT_EQ(Sounding("UpgradeBuy"), 0);
    // Adds exactly the price, so the same purchase that was refused before now goes through.
    s.ui().AddCoin(UpgradeManager::kPrice);
    upgrades.Buy(1);
    s.Frame();
    EXPECT_EQ(Sounding("UpgradeBuy"), 1);
}

}  // namespace
