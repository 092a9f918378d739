/*
 * Checks the single sound player: how it picks a variation, how many voices a key may have, how
 * timed loops fade, and what state a player is in after it returns to its pool. Plays go through
 * the registry or a pool, and the chosen preset's name then tells which variation sounded. Many
 * numbers rest on the fixture's frame of 1/64 s, so changing that rate or the clip lengths shifts
 * the expected values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "tests/sound/SoundFixture.h"

namespace {

class SoundPlayerTest : public SoundWorld {};

TEST_F(SoundPlayerTest, KeyedPoolsShareTheirLastPlayedVariationAcrossPlayers) {
    // The clips last one second and no frame runs between the plays, so no player is free again
    // and each play needs another one.
    Ticket(Sounds::HammerWall, MakeSound("Wall", 3, 1.0f), true, Mode::ordered);
    Ticket(Sounds::ShoeGround, MakeSound("Shoe", 3, 1.0f), true, Mode::none);
    StartPools();

    std::vector<std::string> ordered, none;
    std::vector<SoundPlayer*> players;
    for (int i = 0; i < 4; ++i) {
        registry->PlaySound(Sounds::HammerWall);
        ordered.push_back(Playing(PoolOf(Sounds::HammerWall)));
        players.push_back(&LastPlayer(PoolOf(Sounds::HammerWall)));
        registry->PlaySound(Sounds::ShoeGround);
        none.push_back(Playing(PoolOf(Sounds::ShoeGround)));
    }
    // The pool, not the player, remembers the last variation. Starting from 0 the steps are 1, 2,
    // then back to 0 after the third, then 1.
    EXPECT_EQ(ordered, (std::vector<std::string>{"Wall#1", "Wall#2", "Wall#0", "Wall#1"}));
    EXPECT_EQ(none, (std::vector<std::string>(4, "Shoe#0")));
    EXPECT_NE(players[0], players[1]) << "the sounds overlap, so each play took another player";
}

// With n variations the draw has n - 1 outcomes, and a draw at or above the last variation moves
// up by one. For n = 3 and last 1, draw 0 stays 0 and draw 1 becomes 2, so 1 cannot come again.
TEST_F(SoundPlayerTest, RandomNoRepeatDrawsAmongTheOthersAndStepsOverTheLast) {
    Ticket(Sounds::Pickaxe, MakeSound("Pick", 2));
    Ticket(Sounds::Axe_Wood, MakeSound("Wood", 3));
    StartPools();

    struct Case {
        Sounds key;
        int last, draw, expected;
    };
    const std::vector<Case> cases = {
        {Sounds::Pickaxe, 0, 0, 1},  {Sounds::Pickaxe, 1, 0, 0},  {Sounds::Axe_Wood, 0, 0, 1},
        {Sounds::Axe_Wood, 0, 1, 2}, {Sounds::Axe_Wood, 1, 0, 0}, {Sounds::Axe_Wood, 1, 1, 2},
        {Sounds::Axe_Wood, 2, 0, 0}, {Sounds::Axe_Wood, 2, 1, 1},
    };
    for (const Case& c : cases) {
        const int n = c.key == Sounds::Pickaxe ? 2 : 3;
        SCOPED_TRACE("n " + std::to_string(n) + " last " + std::to_string(c.last) + " draw " +
                     std::to_string(c.draw));
        // Tries seeds from 1 upwards until the first draw is the one this case needs.
        std::uint64_t seed = 1;
        for (;; ++seed) {
            Random::Seed(seed);
            if (Random::Range(0, n - 1) == c.draw) break;
        }
        // Replays that one draw and notes the value that follows it. If Play took no draw or more
        // than one, the later comparison would meet a different value.
        Random::Seed(seed);
        Random::Range(0, n - 1);
        const int afterOneDraw = Random::Range(0, 1000000);
        GameObject& instance = Custom().InitiateCustomPlayer(c.key, c.last, Mode::randomNoRepeat);
        SoundPlayer& player = *instance.GetComponent<SoundPlayer>();
        // Seeded again after the player is set up, so draws made during setup cannot count as part
        // of the play.
        Random::Seed(seed);
        player.Play();
        EXPECT_EQ(player.currentPreset.name,
                  registry->sounds.at(c.key)->Name + "#" + std::to_string(c.expected));
        EXPECT_EQ(Random::Range(0, 1000000), afterOneDraw) << "a play takes exactly one draw";
        // No frame runs in this loop, so the player is sent home by hand before the next case.
        player.ReturnToPool();
    }
}

TEST_F(SoundPlayerTest, RandomNoRepeatNeverRepeatsAndPlaysEveryVariationAsOften) {
    // A clip of 0.01 s is shorter than one frame of about 0.016 s, so the frame after each play is
    // enough for it to end.
    Ticket(Sounds::Axe_Wood, MakeSound("Wood", 3, 0.01f), true, Mode::randomNoRepeat, 20);
    Ticket(Sounds::Pickaxe, MakeSound("Pick", 2, 0.01f), true, Mode::randomNoRepeat, 20);
    StartPools();
    Random::Seed(7);
    for (Sounds key : {Sounds::Axe_Wood, Sounds::Pickaxe}) {
        const int n = key == Sounds::Axe_Wood ? 3 : 2;
        const int plays = 3000;
        std::vector<int> counts(static_cast<size_t>(n), 0);
        std::string previous;
        int repeats = 0;
        for (int i = 0; i < plays; ++i) {
            registry->PlaySound(key);
            std::string name = Playing(PoolOf(key));
            // The previous name starts empty, so the first play can never count as a repeat.
            repeats += name == previous;
            previous = name;
            // The last character of the name is the index, which works while a sound has at most
            // ten variations.
            ++counts[static_cast<size_t>(name.back() - '0')];
            test.Frame();
        }
        EXPECT_EQ(repeats, 0) << registry->sounds.at(key)->Name;
        // The tolerance is a tenth: 1000 plus or minus 100 for three variations, 1500 plus or
        // minus 150 for two.
        for (int count : counts)
            EXPECT_NEAR(count, plays / n, plays / n / 10) << registry->sounds.at(key)->Name;
    }
}

TEST_F(SoundPlayerTest, AKeySoundsAtMostFourVoicesAndTheOldestGivesWay) {
    Ticket(Sounds::HammerWall, MakeSound("Wall", 3, 1.0f), true, Mode::ordered, 8);
    Ticket(Sounds::Axe_Wood, MakeSound("Wood", 2, 1.0f));
    StartPools();
    // Looks at all audio sources instead of one pool, so keyed and custom players with the same
    // key are counted together.
    auto sounding = [&](Sounds key) {
        int count = 0;
        for (AudioSource* source : AudioSource::All()) {
            SoundPlayer* player = source->GetComponent<SoundPlayer>();
            count += player && player->key() == key && source->isPlaying();
        }
        return count;
    };
    std::vector<SoundPlayer*> pooled;
    // No frame runs in this loop and the clips last a second, so nothing ends by itself. Of six
    // pooled plays the first two must have been cut off, which leaves indices 2 to 5.
    for (int i = 0; i < 6; ++i) {
        registry->PlaySound(Sounds::HammerWall);
        pooled.push_back(&LastPlayer(PoolOf(Sounds::HammerWall)));
        registry->PlaySound(Sounds::Axe_Wood);  // custom players count per key as well
        registry->PlaySound(Sounds::Axe_Wood, 1);
    }
    EXPECT_EQ(sounding(Sounds::HammerWall), 4);
    EXPECT_EQ(sounding(Sounds::Axe_Wood), 4);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_TRUE(pooled[i]->audioSource->isPlaying()) << "play " << i << ": the four newest sound";
    test.Frame();
    EXPECT_EQ(sounding(Sounds::HammerWall), 4) << "the newest keep playing";
}

TEST_F(SoundPlayerTest, SingleVariationSoundsForceTheModeToNoneWithAWarning) {
    Ticket(Sounds::CoinPickUp, MakeSound("Coin", 1));
    StartPools();
    test.log().Clear();
    // An unpooled key gets a custom player in random mode; with one variation there is nothing to
    // choose, so the mode falls back to none.
    registry->PlaySound(Sounds::CoinPickUp);
    SoundPlayer& player = LastPlayer(Custom());
    EXPECT_TRUE(test.log().Contains("warning: Sound Object Coin in " + player.name() +
                                    "is single and mode is set to random, changing poolMode to none"));
    EXPECT_EQ(player.defaultVariationMode, Mode::none);
    EXPECT_EQ(player.currentPreset.name, "Coin#0");
}

TEST_F(SoundPlayerTest, PlayForDurationLoopsFadesInAndOutAndReturnsAtItsEnd) {
    Ticket(Sounds::WaterSplash, MakeSound("Splash", 2, 0.5f));
    StartPools();
    const float full = 0.8f;

    registry->PlayForDuration(Sounds::WaterSplash, 5.0f, 1.0f, 1.0f, 0, Mode::none);
    SoundPlayer& player = LastPlayer(Custom());
    AudioSource& source = *player.audioSource;
    EXPECT_TRUE(player.gameObject()->activeSelf());
    EXPECT_TRUE(player.isLooped());
    EXPECT_EQ(source.volume, 0.0f);
    // 32 frames are 0.5 s, half of the one-second fade-in, so the volume is half of full.
    test.Frames(32);
    EXPECT_FLOAT_EQ(source.volume, full * 0.5f);
    test.Frames(32);
    EXPECT_FLOAT_EQ(source.volume, full);
    test.Frames(191);  // t = 255/64 s, just before the fade-out
    EXPECT_FLOAT_EQ(source.volume, full);
    EXPECT_TRUE(source.isPlaying()) << "the half-second clip loops";
    EXPECT_EQ(player.currentPreset.name, "Splash#0");
    test.Frame();  // t = 4 s: the fade-out starts and takes its first step at the end of the frame
    EXPECT_FLOAT_EQ(source.volume, full * 63.0f / 64.0f);
    // The first fade-out step came with frame 256, so the 64th comes with frame 319 and reaches
    // zero one frame before the player goes home.
    test.Frames(63);  // t = 319/64 s
    EXPECT_TRUE(player.gameObject()->activeSelf());
    EXPECT_EQ(source.volume, 0.0f);
    test.Frame();  // t = 5 s
    EXPECT_FALSE(player.gameObject()->activeSelf());
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(player.isLooped());
    EXPECT_TRUE(Custom().busyInstances.empty());

    // Two fades of one second need 128 frames, although the duration asked for is only 64.
    registry->PlayForDuration(Sounds::WaterSplash, 1.0f, 1.0f, 1.0f, 1, Mode::none);
    SoundPlayer& shortPlayer = LastPlayer(Custom());
    test.Frames(127);
    EXPECT_TRUE(shortPlayer.gameObject()->activeSelf()) << "a duration shorter than both fades runs for both";
    test.Frame();
    EXPECT_FALSE(shortPlayer.gameObject()->activeSelf());
}

TEST_F(SoundPlayerTest, AReturnedKeyedPlayerIsReloadedInactiveUnloopedAndUnpaused) {
    SoundObjectRef wall = MakeSound("Wall", 2, 0.25f);
    Ticket(Sounds::HammerWall, wall, true, Mode::ordered);
    Ticket(Sounds::Axe_Default, MakeSound("Axe", 2));
    StartPools();
    SoundPlayerPool& pool = PoolOf(Sounds::HammerWall);

    registry->PlaySound(Sounds::HammerWall);
    SoundPlayer& player = LastPlayer(pool);
    test.Frame();  // its first frame: it listens to the registry's broadcasts from now on
    registry->PauseAll.Invoke();
    EXPECT_TRUE(player.isPaused);
    EXPECT_FALSE(player.audioSource->isPlaying());
    // Twice the clip's length: without the pause the player would have gone home by now.
    test.RunFor(0.5);
    EXPECT_TRUE(player.gameObject()->activeSelf()) << "a paused one-shot waits";
    registry->UnPauseAll.Invoke();
    EXPECT_TRUE(player.audioSource->isPlaying());

    // Leaves the player looped, paused and holding another key's sound, so that the return has to
    // undo all three.
    player.SetLoop(true);
    registry->PauseAll.Invoke();
    player.ApplySound(Sounds::Axe_Default);
    player.ReturnToPool();
    EXPECT_EQ(player.soundObject, wall);
    EXPECT_FALSE(player.gameObject()->activeSelf());
    EXPECT_FALSE(player.isLooped());
    EXPECT_FALSE(player.isPaused);
    EXPECT_EQ(player.gameObject()->parent(), pool.poolParent.get());

    registry->PlaySound(Sounds::HammerWall);
    EXPECT_EQ(&LastPlayer(pool), &player) << "the idle player is taken again";
    test.RunFor(0.5);
    EXPECT_FALSE(player.gameObject()->activeSelf()) << "a one-shot goes home when its clip has ended";
    // Both plays were served by this one player, so it is the only one waiting.
    EXPECT_EQ(pool.idleQueue().size(), 1u);
}

}  // namespace
