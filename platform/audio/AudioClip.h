#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

// A loaded sound: 16-bit PCM samples, mono or stereo, interleaved by channel.
class AudioClip {
public:
    // Loads "Sounds/Coin1" (Resources/Sounds/Coin1.wav) once; later calls share the clip.
    // Throws LoadError naming the file and what is wrong with it.
    static std::shared_ptr<const AudioClip> Load(const std::string& resourcePath);
    // Reads a WAV file anywhere on disk (no cache); `path()` is the file name.
    static std::shared_ptr<const AudioClip> LoadFile(const std::filesystem::path& file);
    // Parses WAV bytes; `where` starts every error message.
    static std::shared_ptr<const AudioClip> FromWav(const std::string& bytes, const std::string& where,
                                                    const std::string& path);
    // A clip made in code (tests, generated tones).
    static std::shared_ptr<const AudioClip> FromSamples(std::vector<std::int16_t> samples, int channels,
                                                        int frequency, const std::string& path = {});
    static void ClearCache();

    float length() const;  // seconds
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    const std::string& path() const { return path_; }
    long frames() const { return channels_ > 0 ? static_cast<long>(samples_.size()) / channels_ : 0; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    // The largest sample size, in sample units, that plays from `seconds` into the clip for the
    // next `span` seconds (wrapping to the start when `loop`). Measured in 10 ms blocks, so it may
    // take in a few milliseconds before and after: never less than what really plays.
    float PeakWithin(double seconds, double span, bool loop) const;
    // One sample of one channel, 0 outside the clip.
    std::int16_t Sample(long frame, int channel) const {
        return frame >= 0 && frame < frames() ? samples_[static_cast<size_t>(frame * channels_ + channel)]
                                              : 0;
    }

private:
    void MeasurePeaks();

    std::vector<std::int16_t> samples_;
    std::vector<float> blockPeaks_;  // the largest sample size of each 10 ms
    int channels_ = 1;
    int frequency_ = 44100;
    std::string path_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// A clip field: the resource path ("Sounds/Coin1") or null.
template <>
struct Codec<AudioClipRef> {
    static std::string Name() { return "audio clip"; }
    static void Read(const nlohmann::json& j, AudioClipRef& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const AudioClipRef& v, FieldWriteContext& context);
};
