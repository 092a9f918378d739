#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLimiter.h"

// Plays the sources on the default output device through OpenAL Soft. Each source gets an AL
// source and each clip a buffer, made when first needed; every frame the AL sources are set to
// the state, position, gain and pitch their sources have on the engine's clock.
// The device mixes on its own, so the master mix is kept under full scale ahead of it: every
// frame the loudest the sounding clips can add up to over the next moment goes through the same
// limiter as the WAV output's, and its gain scales every source. The device's own output limiter
// is asked for as well, where it has one.
class OpenAlBackend : public AudioBackend {
public:
    // Null (with a warning) when there is no usable output device.
    static std::unique_ptr<OpenAlBackend> Open();
    // A device that plays into memory at `rate` Hz, 16-bit stereo, drawn with Render (checks of
    // what the device mixes); null when OpenAL cannot make one.
    static std::unique_ptr<OpenAlBackend> OpenLoopback(int rate);
    // The next `frames` frames of a loopback device's mix, interleaved left and right.
    std::vector<std::int16_t> Render(int frames);
    // The gain the master mix had at the last update.
    float masterGain() const { return limiter_.gain(); }
    // How far ahead each frame's bound looks: longer than a frame, and than the device's lag.
    static constexpr double kLookAhead = 0.1;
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
    AudioLimiter limiter_{44100};
    double lastUpdate_ = -1.0;
};
