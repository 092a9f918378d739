#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioBackend.h"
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

}  // namespace
