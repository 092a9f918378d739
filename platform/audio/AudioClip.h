#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

// A loaded sound: 16-bit PCM samples, mono or stereo, interleaved by channel.
//
// A clip loaded from the resources is checked whole when loaded but keeps its samples in
// memory only while something reads them: a theme's music waits on disk until its theme comes,
// and a device that holds its own copy (OpenAL) lets ours go (ReleaseSamples).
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
    long frames() const { return frames_; }
    // Read from the file again when they were let go.
    const std::vector<std::int16_t>& samples() const {
        return samples_.empty() && frames_ > 0 ? ReadAgain() : samples_;
    }
    // Lets the samples of a clip read from a file go until they are read again; a clip made in
    // memory keeps them.
    void ReleaseSamples() const;
    bool hasSamplesInMemory() const { return !samples_.empty() || frames_ == 0; }
    // The largest sample size, in sample units, that plays from `seconds` into the clip for the
    // next `span` seconds (wrapping to the start when `loop`). Measured in 10 ms blocks, so it may
    // take in a few milliseconds before and after: never less than what really plays.
    float PeakWithin(double seconds, double span, bool loop) const;
    // One sample of one channel, 0 outside the clip.
    std::int16_t Sample(long frame, int channel) const {
        return frame >= 0 && frame < frames_ ? samples()[static_cast<size_t>(frame * channels_ + channel)]
                                             : 0;
    }

private:
    static std::shared_ptr<AudioClip> Make(std::vector<std::int16_t> samples, int channels, int frequency,
                                           const std::string& path);
    static std::shared_ptr<AudioClip> Parse(const std::string& bytes, const std::string& where,
                                            const std::string& path);
    const std::vector<std::int16_t>& ReadAgain() const;
    void MeasurePeaks();

    mutable std::vector<std::int16_t> samples_;
    long frames_ = 0;
    mutable std::filesystem::path
        file_;                       // where a released clip reads its samples again; empty: made in memory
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
