/*
 * Checks how an audio source keeps its play state and position when time comes from a simulated
 * clock instead of a sound device. Each test starts from a fresh fixture: the process-wide backend
 * and mixer are reset first, then a source with a tone clip is made in the test's scene. Tests
 * call the playback methods, step the clock with RunFor, RunUntil or Frame, and read back
 * isPlaying(), isPaused() and time(). The last test looks instead at the type registry and the
 * field defaults.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RegisterAudioTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TestEngine.h"

namespace {

// A source with a one-second clip on the simulated clock, nothing but the null backend behind it.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Backend and mixer are static state that outlives a test, so both are put back before the
        // source exists.
        AudioBackend::SetCurrent(nullptr);
        AudioMixer::ResetMain();
        object = test.scene().CreateObject("Speaker");
        source = object->AddComponent<AudioSource>();
        source->clip = ToneClip(1.0);
    }

    TestEngine test{100.0};
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthThenStopsByItself) {
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    test.RunFor(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    // Brackets the end of the one-second clip: 0.5 + 0.49 = 0.99 s still plays, and another 0.02 s
    // makes 1.01 s, which is past it.
    test.RunFor(0.49);
    EXPECT_TRUE(source->isPlaying());
    test.RunFor(0.02);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PitchChangesHowLongItLasts) {
    struct Case {
        float pitch;
        double stillPlayingAt;
        double stoppedAt;
    };
    // A one-second clip lasts 1 / pitch seconds: 0.5 s at pitch 2 and 2 s at pitch 0.5, each
    // checked 0.01 s either side. At pitch -1 the source is still playing after 10 s, and the
    // negative stoppedAt skips the end check, so Stop() below ends that case.
    for (Case c : {Case{2.0f, 0.49, 0.51}, Case{0.5f, 1.99, 2.01}, Case{-1.0f, 10.0, -1.0}}) {
        source->pitch = c.pitch;
        source->Play();
        double start = test.now();
        // The 1e-9 absorbs rounding in the clock's sums, which could otherwise cost one more step
        // and overshoot the narrow window.
        test.RunUntil([&] { return test.now() - start >= c.stillPlayingAt - 1e-9; });
        EXPECT_TRUE(source->isPlaying()) << c.pitch;
        if (c.stoppedAt > 0) {
            test.RunUntil([&] { return test.now() - start >= c.stoppedAt - 1e-9; });
            EXPECT_FALSE(source->isPlaying()) << c.pitch;
        }
        source->Stop();
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
    source->Play();
    test.RunFor(0.3);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Five seconds would outlast the clip several times over, so a position still at 0.3 s shows
    // that paused time is not counted.
    test.RunFor(5.0);
    EXPECT_NEAR(source->time(), 0.3f, 1e-3f);
    source->Pause();  // a second pause changes nothing
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    test.RunFor(0.6);
    EXPECT_NEAR(source->time(), 0.9f, 1e-3f);
    test.RunFor(0.11);
    EXPECT_FALSE(source->isPlaying());

    source->UnPause();  // not paused: nothing starts
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopPlaysOnAndWrapsTheTime) {
    source->loop = true;
    source->Play();
    // Three full passes and a quarter: 3.25 s wraps to 0.25 s. With looping off, 0.7 s more
    // reaches 0.95 s, and the last 0.1 s crosses the end.
    test.RunFor(3.25);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
    // Switching looping off lets the current pass finish.
    source->loop = false;
    test.RunFor(0.7);
    EXPECT_TRUE(source->isPlaying());
    test.RunFor(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, StopAndPlayAgainStartFromTheBeginning) {
    source->Play();
    test.RunFor(0.4);
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
    test.RunFor(0.2);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->isPaused());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, TimeScaleDoesNotSlowSounds) {
    Time::SetTimeScale(0.0f);
    source->Play();
    test.RunFor(1.01);
    EXPECT_FALSE(source->isPlaying());
    // The time scale is static too, so later tests would inherit zero. A failed EXPECT does not
    // leave the test, so this line is still reached.
    Time::SetTimeScale(1.0f);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsIt) {
    source->Play();
    source->SetClip(ToneClip(2.0));
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    // No frame runs before the check, so the swap has to show as soon as isPlaying() is read.
    source->clip = ToneClip(2.0);  // a direct field change too
    EXPECT_FALSE(source->isPlaying());

    source->SetClip(nullptr);
    source->Play();  // nothing to play
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingStopsIt) {
    source->Play();
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();  // inactive sources do not play
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(test.log().Contains("cannot play a disabled audio source on \"Speaker\""));

    object->SetActive(true);
    source->Play();
    test.Frame();
    Destroy(object);
    test.Frame();
    // Compares addresses only; source must not be dereferenced once its object is destroyed.
    for (AudioSource* s : AudioSource::All()) EXPECT_NE(s, source);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenActivated) {
    GameObject* other = test.scene().CreateObject("Ambience");
    // Deactivated before the component is added, so the clip and playOnAwake are set by the time
    // activation starts the sound.
    other->SetActive(false);
    auto* awake = other->AddComponent<AudioSource>();
    awake->clip = ToneClip(1.0);
    awake->playOnAwake = true;
    EXPECT_FALSE(awake->isPlaying());
    other->SetActive(true);
    EXPECT_TRUE(awake->isPlaying());
}

TEST_F(AudioSourceTest, DataNamesTheFieldsAndTheMethods) {
    RegisterAudioTypes();
    const TypeInfo* type = TypeRegistry::Get().Find("AudioSource");
    // ASSERT rather than EXPECT, because the loop below dereferences the pointer.
    ASSERT_TRUE(type);
    for (const char* method : {"Play", "Pause", "UnPause", "Stop"})
        EXPECT_TRUE(type->FindMethod(method)) << method;
    AudioSource defaults;
    EXPECT_EQ(defaults.volume, 1.0f);
    EXPECT_EQ(defaults.pitch, 1.0f);
    EXPECT_FALSE(defaults.loop);
    EXPECT_FALSE(defaults.playOnAwake);
    EXPECT_FALSE(defaults.mute);
    EXPECT_EQ(defaults.spatialBlend, 0.0f);
    EXPECT_EQ(defaults.outputAudioMixerGroup, "SFX");
}

}  // namespace
