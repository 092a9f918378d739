#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLimiter.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/core/GameObject.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TestEngine.h"

namespace {

// The device follows the sources. Machines without sound use OpenAL Soft's silent output driver,
// which plays in real time like a sound card; the clip is long enough not to end meanwhile.
TEST(OpenAlBackendTest, DeviceFollowsPlayPauseResumeStopAndDestroy) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::unique_ptr<OpenAlBackend> opened = OpenAlBackend::Open();
    if (!opened) GTEST_SKIP() << "no OpenAL output device";
    OpenAlBackend& backend = *opened;
    AudioBackend::SetCurrent(std::move(opened));
    using State = OpenAlBackend::DeviceState;
    {
        TestEngine test;
        GameObject* object = test.scene().CreateObject("Speaker");
        AudioSource* source = object->AddComponent<AudioSource>();
        source->clip = ToneClip(30.0);
        auto step = [&] {
            test.Frame();
            backend.Update(test.now());
        };
        step();
        EXPECT_EQ(backend.StateOf(*source), State::None);
        source->Play();
        step();
        EXPECT_EQ(backend.StateOf(*source), State::Playing);
        source->Pause();
        step();
        EXPECT_EQ(backend.StateOf(*source), State::Paused);
        source->UnPause();
        step();
        EXPECT_EQ(backend.StateOf(*source), State::Playing);
        source->Stop();
        step();
        EXPECT_EQ(backend.StateOf(*source), State::Stopped);
        source->Play();
        step();
        EXPECT_EQ(backend.StateOf(*source), State::Playing);
        Destroy(object);
        step();
        EXPECT_EQ(backend.StateOf(*source), State::None);  // forgotten: the pointer is only a key here
    }
    AudioBackend::SetCurrent(nullptr);
}

// What the device itself mixes, drawn through a loopback device: a lone quiet sound passes at
// its own level, and a pile of full-scale hits in one frame is held at the ceiling instead of
// reaching full scale. The device pans a mono source into both ears at a level of its own, which
// the lone sound measures.
TEST(OpenAlBackendTest, TheDeviceMixNeverReachesFullScaleAndLeavesQuietSoundsAlone) {
    struct Mixed {
        float master = 0.0f;
        int peak = 0;
    };
    auto mix = [](int count, double amplitude) -> std::optional<Mixed> {
        std::unique_ptr<OpenAlBackend> opened = OpenAlBackend::OpenLoopback(44100);
        if (!opened) return std::nullopt;
        OpenAlBackend& backend = *opened;
        AudioBackend::SetCurrent(std::move(opened));
        Mixed mixed;
        {
            AudioMixer::ResetMain();
            TestEngine test;
            std::vector<AudioSource*> sources;
            for (int i = 0; i < count; ++i) {
                sources.push_back(test.scene().CreateObject("Hit")->AddComponent<AudioSource>());
                sources.back()->clip = ToneClip(0.5, amplitude);
            }
            test.Frame();
            for (AudioSource* source : sources) source->Play();
            backend.Update(test.now());
            mixed.master = backend.masterGain();
            for (std::int16_t sample : backend.Render(44100 / 4))
                mixed.peak = std::max(mixed.peak, std::abs(int{sample}));
        }
        AudioBackend::SetCurrent(nullptr);
        return mixed;
    };
    std::optional<Mixed> lone = mix(1, 8000.0);
    if (!lone) GTEST_SKIP() << "OpenAL has no loopback device";
    EXPECT_FLOAT_EQ(lone->master, 1.0f);
    const double level = lone->peak / 8000.0;
    EXPECT_GT(level, 0.4);
    EXPECT_LT(level, 1.05);

    std::optional<Mixed> pile = mix(12, 32000.0);
    ASSERT_TRUE(pile);
    EXPECT_NEAR(pile->master, AudioLimiter::kCeiling / (12 * 32000.0), 0.002);
    EXPECT_LT(pile->peak, 32767);
    EXPECT_NEAR(pile->peak, level * AudioLimiter::kCeiling, 0.03 * level * AudioLimiter::kCeiling);
}

// A sound from the resources plays from OpenAL's own buffer, which leaves ours to the file.
TEST(OpenAlBackendTest, ALoadedSoundPlaysFromTheDevicesCopyAlone) {
    TempFolder folder;
    ResourceRoot root{folder.path()};
    AudioClip::ClearCache();
    folder.Write("Sounds/Hum.wav", WavBytes(1, 1, 44100, 16, ToneSamples(0.5, 16000.0, 44100)));
    AudioClipRef hum = AudioClip::Load("Sounds/Hum");
    std::unique_ptr<OpenAlBackend> opened = OpenAlBackend::OpenLoopback(44100);
    if (!opened) GTEST_SKIP() << "OpenAL has no loopback device";
    OpenAlBackend& backend = *opened;
    AudioBackend::SetCurrent(std::move(opened));
    int peak = 0;
    {
        AudioMixer::ResetMain();
        TestEngine test;
        AudioSource* source = test.scene().CreateObject("Hum")->AddComponent<AudioSource>();
        source->clip = hum;
        test.Frame();
        source->Play();
        backend.Update(test.now());
        for (std::int16_t sample : backend.Render(44100 / 4)) peak = std::max(peak, std::abs(int{sample}));
    }
    AudioBackend::SetCurrent(nullptr);
    AudioClip::ClearCache();
    EXPECT_GT(peak, 4000);
    EXPECT_FALSE(hum->hasSamplesInMemory());
}

}  // namespace
