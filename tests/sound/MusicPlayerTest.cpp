/*
 * Runs a ready-made game scene and checks what its music player does: theme tracks, the bonus
 * track, crossfades and the dip under a jingle. The tests change the level or its theme, run
 * simulated time, then read clip and volume from the player's two sources, one of which is active.
 * Run times are built from the player's own durations, so a new fade length needs no new numbers
 * here. The mixer is shared state, hence the reset around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Time.h"
#include "sound/MusicPlayer.h"
#include "sound/UISounds.h"
#include "tests/support/GameScene.h"

namespace {

class MusicPlayerTest : public ::testing::Test {
protected:
    // The scene is a member, so it is built before this reset and torn down after the one in the
    // destructor.
    MusicPlayerTest() { AudioMixer::ResetMain(); }
    ~MusicPlayerTest() override { AudioMixer::ResetMain(); }

    MusicPlayer& music() { return *MusicPlayer::I(); }
    std::string Playing() { return music().playing() ? music().playing()->clip->path() : "nothing"; }
    AudioSource& Active() { return *music().activeSource(); }
    AudioSource& Other() {
        return *(music().activeSource() == music().sourceA.get() ? music().sourceB : music().sourceA);
    }
    // Builds the level of a count (count 4 is the fifth level, a bonus level).
    void BuildLevel(GameScene& s, int count) {
        LevelManager::LevelCount = count;
        s.levels().SendNewLevel();
        s.Frames(2);
    }

    GameScene s{GameScene::kReadyMadeScene};
};

TEST_F(MusicPlayerTest, TheThemesTrackFadesInAndLoopsOnTheMusicGroup) {
    s.Frames(2);
    ASSERT_TRUE(s.level().GetLevelTheme());
    const std::string theme = s.level().GetLevelTheme()->name;
    EXPECT_EQ(Playing(), "Sounds/Music" + theme);
    EXPECT_TRUE(Active().isPlaying());
    EXPECT_TRUE(Active().loop);
    EXPECT_EQ(Active().outputAudioMixerGroup, "Music");
    // Two frames into the fade the track is still close to silence.
    EXPECT_LT(Active().volume, 0.1f);
    s.RunFor(music().crossfadeDuration + 0.05);
    EXPECT_FLOAT_EQ(Active().volume, music().playing()->volume);
    // Past the clip's end it goes on from its start.
    s.RunFor(Active().clip->length());
    EXPECT_TRUE(Active().isPlaying());

    // The music button mutes the group, not the player: it goes on silently.
    s.ui().musicButton->onClick.Invoke();
    EXPECT_EQ(Active().Voice().gain, 0.0f);
    EXPECT_TRUE(Active().isPlaying());
}

TEST_F(MusicPlayerTest, ABonusLevelCrossfadesToTheBonusTrackAndTheNextLevelBack) {
    s.RunFor(2);
    // Kept as a reference because Active() names the other source once the level has changed.
    AudioSource& before = Active();
    const float time = before.time();

    BuildLevel(s, 4);  // the fifth level is a bonus level
    EXPECT_EQ(Playing(), "Sounds/MusicBonus");
    EXPECT_NE(&Active(), &before);
    // Half way the old track is still heard, quieter, where it was: no restart.
    Time::SetTimeScale(0.25f);  // a slowed race does not hold the fade back
    s.RunFor(music().crossfadeDuration / 2);
    EXPECT_TRUE(before.isPlaying());
    EXPECT_GT(before.time(), time);
    EXPECT_GT(before.volume, 0.1f);
    EXPECT_LT(before.volume, 0.4f);
    EXPECT_GT(Active().volume, 0.1f);
    s.RunFor(music().crossfadeDuration / 2 + 0.05);
    // The scale is global, so it has to go back before the next level. Only EXPECTs stand in
    // between, so a failed check still gets here.
    Time::SetTimeScale(1.0f);
    EXPECT_FALSE(before.isPlaying());
    EXPECT_FLOAT_EQ(Active().volume, music().bonusTrack.volume);

    BuildLevel(s, 5);
    ASSERT_TRUE(s.level().GetLevelTheme());
    EXPECT_EQ(Playing(), "Sounds/Music" + s.level().GetLevelTheme()->name);
    s.RunFor(music().crossfadeDuration);
    EXPECT_TRUE(Active().isPlaying());
    EXPECT_FALSE(Other().isPlaying());
}

TEST_F(MusicPlayerTest, ANewThemeCrossfadesAndAThemeWithoutATrackPlaysTheFirst) {
    s.RunFor(2);
    std::vector<ThemeList>& themes = s.levels().levelThemePool;
    ASSERT_GE(themes.size(), 2u);
    ThemeList* other = &themes[0] == s.level().GetLevelTheme() ? &themes[1] : &themes[0];
    s.level().currentTheme = other;
    s.Frames(1);
    EXPECT_EQ(Playing(), "Sounds/Music" + other->name);
    s.RunFor(music().crossfadeDuration + 0.05);
    EXPECT_FALSE(Other().isPlaying());

    ThemeList unknown;
    unknown.name = "Moon";
    s.level().currentTheme = &unknown;
    s.Frames(1);
    EXPECT_EQ(Playing(), music().themeTracks.at(0).clip->path());
    EXPECT_TRUE(s.log().Contains("no track for theme \"Moon\"; the first track plays"));
    // The theme is a local and the scene outlives it, so the level must let go of the pointer
    // before the test body ends.
    s.level().currentTheme = nullptr;
}

TEST_F(MusicPlayerTest, AJingleLowersTheMusicForItsLength) {
    s.RunFor(music().crossfadeDuration + 0.05);
    const float full = music().playing()->volume;
    UISounds::PlayJingle(Sounds::WinJingle);
    const float jingle = AudioClip::Load("Sounds/WinJingle1")->length();
    s.RunFor(music().duckRamp + 0.05);
    EXPECT_NEAR(Active().volume, full * music().duckVolume, 0.01f);
    // Counted from the jingle's start this stops at its length minus 0.1 s: ramp + 0.05, then
    // length - ramp - 0.15.
    s.RunFor(jingle - music().duckRamp - 0.15);  // near its end
    EXPECT_NEAR(Active().volume, full * music().duckVolume, 0.01f);
    // Ends 0.05 s after the ramp back up, so the volume can be compared exactly.
    s.RunFor(0.1 + music().duckRamp + 0.05);
    EXPECT_FLOAT_EQ(Active().volume, full);
}

}  // namespace
