#pragma once

#include <map>
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

// Plays the sources on the default output device through OpenAL Soft. Each source gets an AL
// source and each clip a buffer, made when first needed; every frame the AL sources are set to
// the state, position, gain and pitch their sources have on the engine's clock.
class OpenAlBackend : public AudioBackend {
public:
    // Null (with a warning) when there is no usable output device.
    static std::unique_ptr<OpenAlBackend> Open();
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    void Update(double now) override;
    void Forget(const AudioSource& source) override;

    // What the device does with a source's sound, for checks.
    enum class DeviceState { None, Playing, Paused, Stopped };
    DeviceState StateOf(const AudioSource& source) const;

private:
    struct Device;
    struct Channel {
        unsigned int name = 0;
        long playCount = -1;
    };
    explicit OpenAlBackend(std::unique_ptr<Device> device);
    unsigned int BufferFor(const AudioClipRef& clip);

    std::unique_ptr<Device> device_;
    std::map<const AudioSource*, Channel> channels_;
    std::map<const AudioClip*, std::pair<AudioClipRef, unsigned int>> buffers_;
};
