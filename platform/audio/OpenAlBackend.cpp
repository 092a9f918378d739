/*
 * Opens an OpenAL device, either the real output or one that renders into memory, and on each
 * update carries the sources' voices over to AL sources. An update makes two passes: the first
 * adds up how loud the voices may get and asks the limiter for one master gain, the second starts,
 * resumes, pauses or stops the channels with that gain. The play count stored in a channel tells a
 * fresh start from a sound that simply goes on. AL calls act on the current context, so a context
 * is made current before a backend exists, and the backend deletes its AL objects before the
 * device closes.
 */
#include "platform/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

// The device and its context, closed in the right order whatever happens.
struct OpenAlBackend::Device {
    // Device and context stay null until their opening step succeeds, so the destructor can also
    // clean up a half-opened device. Both open functions rely on this when they return early.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // loopback devices only
    ~Device() {
        // OpenAL wants a context to be no longer current before it is destroyed, and a device to
        // have no contexts left before it is closed.
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open() {
    auto device = std::make_unique<Device>();
    device->device = alcOpenDevice(nullptr);
    if (!device->device) {
        Log::Warning("no audio output device; sounds are silent");
        return nullptr;
    }
    std::vector<ALCint> attributes;
    if (alcIsExtensionPresent(device->device, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    // OpenAL reads the attributes as key and value pairs up to a zero, so this stays the last
    // entry.
    attributes.push_back(0);
    device->context = alcCreateContext(device->device, attributes.data());
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        Log::Warning("the audio device could not be started; sounds are silent");
        return nullptr;
    }
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(device)));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    // Extension functions are looked up by name at run time. The null device is passed because
    // none has been opened yet.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples) return nullptr;
    auto device = std::make_unique<Device>();
    device->device = openLoopback(nullptr);
    if (!device->device) return nullptr;
    device->renderSamples = renderSamples;
    // A loopback device has no hardware to take a format from, so the context must be told one.
    // Render depends on this choice: two 16-bit samples per frame.
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                      ALC_SHORT_SOFT,           ALC_FREQUENCY,   rate};
    if (alcIsExtensionPresent(device->device, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    attributes.push_back(0);
    device->context = alcCreateContext(device->device, attributes.data());
    if (!device->context || !alcMakeContextCurrent(device->context)) return nullptr;
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(device)));
}

std::vector<std::int16_t> OpenAlBackend::Render(int frames) {
    // A request for 480 frames returns 960 samples; zero or a negative count returns an empty
    // list. On a device from Open, which has no render function, the samples stay zero.
    std::vector<std::int16_t> samples(static_cast<size_t>(std::max(frames, 0)) * 2);
    if (device_->renderSamples && frames > 0) device_->renderSamples(device_->device, samples.data(), frames);
    return samples;
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Device> device) : device_(std::move(device)) {}

OpenAlBackend::~OpenAlBackend() {
    // Sources go before buffers because OpenAL refuses to delete a buffer that is still attached
    // to a source. The context is still current here, since device_ is destroyed only after this
    // body has run.
    for (auto& [source, channel] : channels_) {
        alSourceStop(channel.name);
        alDeleteSources(1, &channel.name);
    }
    for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.second);
}

// Uploads a clip on first use and returns the same buffer name afterwards, so sources that share a
// clip share its buffer. Entries stay until the backend is destroyed; Forget leaves them alone.
unsigned int OpenAlBackend::BufferFor(const AudioClipRef& clip) {
    auto found = buffers_.find(clip.get());
    if (found != buffers_.end()) return found->second.second;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes, two per sample. The upload has to come before the samples are released
    // below.
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->samples().data(), static_cast<ALsizei>(clip->samples().size() * sizeof(std::int16_t)),
                 clip->frequency());
    // The buffer holds its own copy.
    clip->ReleaseSamples();
    buffers_[clip.get()] = {clip, buffer};
    return buffer;
}

void OpenAlBackend::Update(double now) {
    // The sources read the same clock themselves; `now` measures the limiter's release.
    std::vector<std::pair<const AudioSource*, AudioVoice>> voices;
    // An upper bound, as if all peaks fell together: two sounds with the same peak P and gains 1
    // and 0.5 count as 1.5 P.
    float worst = 0.0f;
    for (const AudioSource* source : AudioSource::All()) {
        AudioVoice voice = source->Voice();
        double position = voice.PositionAt(now);
        // A raised pitch runs through more of the clip in the same time.
        const double span = kLookAhead * std::max(voice.pitch, 1.0f);
        if (position >= 0.0) worst += voice.gain * voice.clip->PeakWithin(position, span, voice.loop);
        voices.emplace_back(source, std::move(voice));
    }
    // The gain needs the sum over all voices, hence the separate second pass. The first update has
    // no predecessor and passes an elapsed time of 0.
    const float master = limiter_.GainForBound(worst, lastUpdate_ < 0.0 ? 0.0 : now - lastUpdate_);
    lastUpdate_ = now;
    for (auto& [source, voice] : voices) {
        auto found = channels_.find(source);
        if (found == channels_.end()) {
            // A channel is made only once its source sounds, so silent sources use up no AL
            // sources.
            if (!voice.sounding) continue;
            Channel channel;
            alGenSources(1, &channel.name);
            // The device may have no AL source left to give. Nothing has been stored yet, so the
            // next update tries again.
            if (alGetError() != AL_NO_ERROR) continue;
            alSourcei(channel.name, AL_SOURCE_RELATIVE, AL_TRUE);  // 2D: at the listener
            found = channels_.emplace(source, channel).first;
        }
        Channel& channel = found->second;
        ALint state = AL_STOPPED;
        alGetSourcei(channel.name, AL_SOURCE_STATE, &state);
        if (voice.sounding) {
            alSourcef(channel.name, AL_GAIN, voice.gain * master);
            // OpenAL's pitch has to be above zero, so a voice pitch of 0 is sent as 0.01.
            alSourcef(channel.name, AL_PITCH, std::max(voice.pitch, 0.01f));
            alSourcei(channel.name, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
            // A new or stopped channel holds -1, which matches no voice, so it always takes this
            // branch; so does a source that was played again while sounding.
            if (channel.playCount != voice.playCount) {
                // The order matters: OpenAL does not change the buffer of a playing or paused
                // source, and the offset applies to the buffer that is attached.
                alSourceStop(channel.name);
                alSourcei(channel.name, AL_BUFFER, static_cast<ALint>(BufferFor(voice.clip)));
                alSourcef(channel.name, AL_SEC_OFFSET, static_cast<float>(voice.anchorPosition));
                alSourcePlay(channel.name);
                channel.playCount = voice.playCount;
            } else if (state == AL_PAUSED) {
                // Playing a paused AL source goes on from where it was held, so no offset is set.
                alSourcePlay(channel.name);
            }
        } else if (voice.paused) {
            if (state == AL_PLAYING) alSourcePause(channel.name);
        } else if (state == AL_PLAYING || state == AL_PAUSED) {
            alSourceStop(channel.name);
            channel.playCount = -1;
        }
    }
    alGetError();  // a failed call leaves one sound out; it must not trip later checks
}

// Channels are keyed by address. A leftover entry would be picked up by a later source created at
// the same address.
void OpenAlBackend::Forget(const AudioSource& source) {
    auto found = channels_.find(&source);
    if (found == channels_.end()) return;
    alSourceStop(found->second.name);
    alDeleteSources(1, &found->second.name);
    channels_.erase(found);
}

// None means that the source has no channel, while Stopped means that it has one which is neither
// playing nor paused.
OpenAlBackend::DeviceState OpenAlBackend::StateOf(const AudioSource& source) const {
    auto found = channels_.find(&source);
    if (found == channels_.end()) return DeviceState::None;
    ALint state = AL_STOPPED;
    alGetSourcei(found->second.name, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return DeviceState::Playing;
    if (state == AL_PAUSED) return DeviceState::Paused;
    return DeviceState::Stopped;
}
