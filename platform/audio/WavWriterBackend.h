#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioLimiter.h"
#include "platform/audio/AudioVoice.h"

// Mixes every sounding source into 44.1 kHz 16-bit stereo and writes it as a WAV file at the
// end. Each frame adds exactly the samples between the previous frame's clock and this one's,
// mixed with the sources as they stood at the previous frame's end: what a frame starts sounds
// from that frame's time on. Clips are resampled linearly, with pitch, volume and group gain;
// the master mix goes through a limiter so it never reaches full scale.
class WavWriterBackend : public AudioBackend {
public:
    static constexpr int kRate = 44100;

    explicit WavWriterBackend(std::filesystem::path file);
    ~WavWriterBackend() override;

    void Update(double now) override;
    void Finish() override;

    // Interleaved left/right samples mixed so far.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    const std::filesystem::path& file() const { return file_; }

    static void WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& stereo,
                         int rate);

private:
    void Mix(long long fromFrame, long long toFrame);

    std::filesystem::path file_;
    std::vector<AudioVoice> voices_;  // as they stood at the last update
    std::vector<std::int16_t> samples_;
    AudioLimiter limiter_;
    long long frames_ = 0;
    bool finished_ = false;
};
