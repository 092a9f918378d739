/*
 * Renders scenes to a WAV file inside the test process and checks when sounds start and stop and
 * how loud they are. AudioRig installs a WavWriterBackend as the current backend and builds a
 * scene with one source and a ScriptedCalls component. A test first queues calls with At or
 * PlayAt, then Render steps the engine and the writer together, finishes the file and returns its
 * samples. Bursts and Peak turn those into times and levels. The backend and the main mixer are
 * global, so two rigs must not be alive at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavWriterBackend.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TestEngine.h"

namespace {

// Calls made by the scene itself at given times, inside a frame as game code makes them.
class ScriptedCalls : public Component {
public:
    std::vector<std::pair<double, std::function<void()>>> calls;  // sorted by time
    void Update() override {
        // Runs all calls that have come due, in order. The small slack lets a call at 0.5 s run in
        // the frame at 0.5 s even if the summed frame times land just below it. The index only
        // moves forward, so an entry queued behind a later one waits for that one.
        while (next < calls.size() && Time::realtimeSinceStartup() >= calls[next].first - 1e-6)
            calls[next++].second();
    }
    size_t next = 0;
};

// A scene with one source holding a 0.1 s tone, mixed to a WAV file by the writer at 60 frames
// a second as the game runner does: one update after the scene is built and one after each frame.
class AudioRig {
public:
    AudioRig() {
        AudioMixer::ResetMain();
        auto backend = std::make_unique<WavWriterBackend>(folder / "out.wav");
        // Taken before the move, because the backend is handed over on the next line. The pointer
        // holds until the destructor replaces the backend.
        writer = backend.get();
        AudioBackend::SetCurrent(std::move(backend));
        source = Source("Coin", "SFX");
        calls = test.scene().CreateObject("Script")->AddComponent<ScriptedCalls>();
    }
    // Runs before the members are destroyed, so the writer is gone while the scene and the folder
    // still exist.
    ~AudioRig() {
        AudioBackend::SetCurrent(nullptr);
        AudioMixer::ResetMain();
    }

    AudioSource* Source(const std::string& name, const std::string& group, double seconds = 0.1) {
        AudioSource* made = test.scene().CreateObject(name)->AddComponent<AudioSource>();
        made->clip = ToneClip(seconds);
        made->outputAudioMixerGroup = group;
        return made;
    }
    // Appends without sorting, so calls must be queued in order of time.
    void At(double time, std::function<void()> call) { calls->calls.push_back({time, std::move(call)}); }
    // Without a source given, the rig's own is looked up when the call runs, not when it is
    // queued.
    void PlayAt(std::vector<double> times, AudioSource* which = nullptr) {
        for (double t : times) At(t, [this, which] { (which ? which : source)->Play(); });
    }
    // Runs to `seconds` and returns what was written to the file.
    std::vector<std::int16_t> Render(double seconds) {
        writer->Update(test.now());
        // The slack avoids one frame too many when the summed time ends a hair below the target.
        // At 60 frames a second each step is worth 44100 / 60 = 735 sample frames.
        while (test.now() < seconds - 1e-9) {
            test.Frame();
            writer->Update(test.now());
        }
        // The file has to be finished before it is loaded on the next line.
        writer->Finish();
        AudioClipRef written = AudioClip::LoadFile(folder / "out.wav");
        EXPECT_EQ(written->channels(), 2);
        EXPECT_EQ(written->frequency(), 44100);
        return written->samples();
    }

    // Declared before the engine and so destroyed after it.
    TempFolder folder;
    TestEngine test{60.0};
    WavWriterBackend* writer = nullptr;
    AudioSource* source = nullptr;
    ScriptedCalls* calls = nullptr;
};

TEST(AudioRenderTest, ThreePlaysGiveThreeBurstsWhereExpectedAndSilenceElsewhere) {
    AudioRig rig;
    rig.PlayAt({0.5, 1.5, 2.5});
    std::vector<std::int16_t> samples = rig.Render(3.0);
    // Exactly one frame's worth of samples per frame: 180 frames at 60 per second.
    EXPECT_EQ(samples.size(), 3u * 44100u * 2u);

    std::vector<std::pair<double, double>> bursts = Bursts(samples);
    ASSERT_EQ(bursts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        double start = 0.5 + static_cast<double>(i);
        EXPECT_NEAR(bursts[i].first, start, 0.002) << i;
        EXPECT_NEAR(bursts[i].second, start + 0.1, 0.002) << i;
        EXPECT_GT(Peak(samples, start, start + 0.1), 15000) << i;
    }
    EXPECT_EQ(Peak(samples, 0.0, 0.5), 0);
    EXPECT_EQ(Peak(samples, 0.61, 1.5), 0);
    EXPECT_EQ(Peak(samples, 2.61, 3.0), 0);
}

TEST(AudioRenderTest, EffectsGroupAtMinus80IsSilentAndOnlyItsGroupIs) {
    {
        // The inner scope destroys this rig before the next is built; otherwise its destructor
        // would run last, after the second rig had installed its own backend.
        AudioRig rig;
        ASSERT_TRUE(AudioMixer::Main().SetFloat("sfxVol", -80.0f));
        rig.PlayAt({0.5, 1.5, 2.5});
        EXPECT_EQ(Peak(rig.Render(3.0), 0.0, 3.0), 0);
    }
    AudioRig rig;
    // Set again, because building a rig resets the main mixer.
    ASSERT_TRUE(AudioMixer::Main().SetFloat("sfxVol", -80.0f));
    AudioSource* music = rig.Source("Music", "Music");
    rig.PlayAt({0.5});
    rig.PlayAt({1.5}, music);
    std::vector<std::int16_t> samples = rig.Render(2.0);
    EXPECT_EQ(Peak(samples, 0.0, 1.5), 0);
    EXPECT_GT(Peak(samples, 1.5, 1.6), 15000);
}

TEST(AudioRenderTest, MuteSwitchDuringPlayCutsTheRestOfTheSound) {
    AudioRig rig;
    rig.source->SetClip(ToneClip(0.5));
    rig.PlayAt({0.2});
    // The clip would run from 0.2 to 0.7 s, so a burst ending at 0.4 shows that the gain is
    // followed while a sound plays, not fixed at its start.
    rig.At(0.4, [] { AudioMixer::Main().SetFloat("sfxVol", -80.0f); });
    std::vector<std::pair<double, double>> bursts = Bursts(rig.Render(1.0));
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].first, 0.2, 0.002);
    EXPECT_NEAR(bursts[0].second, 0.4, 0.002);
}

// Source settings and the output they must give. Peaks are on the 16-bit scale, and an expected
// length of 0 means no burst at all.
struct ShapeCase {
    const char* name;
    float volume;
    float pitch;
    bool mute;
    double expectedLength;
    int minPeak;
    int maxPeak;
};

class AudioShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(AudioShapeTest, VolumePitchAndMuteShapeTheOutput) {
    const ShapeCase& c = GetParam();
    AudioRig rig;
    rig.source->volume = c.volume;
    rig.source->pitch = c.pitch;
    rig.source->mute = c.mute;
    rig.PlayAt({0.5});
    std::vector<std::int16_t> samples = rig.Render(1.0);
    int peak = Peak(samples, 0.0, 1.0);
    EXPECT_GE(peak, c.minPeak);
    EXPECT_LE(peak, c.maxPeak);
    std::vector<std::pair<double, double>> bursts = Bursts(samples);
    if (c.expectedLength > 0) {
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0].first, 0.5, 0.002);
        EXPECT_NEAR(bursts[0].second - bursts[0].first, c.expectedLength, 0.003);
    } else {
        EXPECT_TRUE(bursts.empty());
    }
}

// The tone peaks near 16000 and lasts 0.1 s. Half volume halves the peak, double pitch plays it in
// 0.05 s and half pitch in 0.2 s. The pitched cases allow a lower peak, since they read the clip
// at another rate than the plain one.
INSTANTIATE_TEST_SUITE_P(Cases, AudioShapeTest,
                         ::testing::Values(ShapeCase{"Full", 1.0f, 1.0f, false, 0.1, 15900, 16001},
                                           ShapeCase{"HalfVolume", 0.5f, 1.0f, false, 0.1, 7900, 8001},
                                           ShapeCase{"DoublePitch", 1.0f, 2.0f, false, 0.05, 15000, 16001},
                                           ShapeCase{"HalfPitch", 1.0f, 0.5f, false, 0.2, 15000, 16001},
                                           ShapeCase{"Muted", 1.0f, 1.0f, true, 0.0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioRenderTest, APausedSourceIsSilentUntilResumed) {
    AudioRig rig;
    rig.source->SetClip(ToneClip(0.3));
    rig.PlayAt({0.05});
    // Pausing keeps the position: 0.05 s of the 0.3 s have been heard, and UnPause goes on from
    // there without starting over.
    rig.At(0.1, [&] { rig.source->Pause(); });
    rig.At(1.0, [&] { rig.source->UnPause(); });
    std::vector<std::pair<double, double>> bursts = Bursts(rig.Render(2.0));
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(bursts[0].first, 0.05, 0.002);
    EXPECT_NEAR(bursts[0].second, 0.1, 0.002);
    // The remaining 0.25 s after the pause.
    EXPECT_NEAR(bursts[1].first, 1.0, 0.002);
    EXPECT_NEAR(bursts[1].second, 1.25, 0.002);
}

}  // namespace
