/*
 * Builds the sound track in memory as the clock advances and writes it out once, on Finish or at
 * the latest in the destructor. Update turns the clock into a target frame, mixes up to it with
 * the voices saved last time, then saves the current ones. Mix resamples and adds the voices,
 * limits the sum and appends it, so frames_ is always the number of stereo frames in samples_.
 */
#include "platform/audio/WavWriterBackend.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace {
// WAV numbers are little-endian whatever the host: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

WavWriterBackend::WavWriterBackend(std::filesystem::path file) : file_(std::move(file)), limiter_(kRate) {}

// An exception must not leave a destructor, so a failed write is only logged here; a direct call
// to Finish passes it on to the caller.
WavWriterBackend::~WavWriterBackend() {
    if (finished_) return;
    try {
        Finish();
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

void WavWriterBackend::Update(double now) {
    // Rounding the absolute clock instead of each frame's length keeps errors from adding up: 0.01
    // s gives frame 441, 1/60 s gives 735.
    long long target = std::llround(std::max(now, 0.0) * kRate);
    if (target > frames_) Mix(frames_, target);
    voices_.clear();
    for (const AudioSource* source : AudioSource::All()) {
        AudioVoice voice = source->Voice();
        if (voice.sounding && voice.gain > 0.0f) voices_.push_back(std::move(voice));
    }
}

void WavWriterBackend::Mix(long long fromFrame, long long toFrame) {
    size_t count = static_cast<size_t>(toFrame - fromFrame);
    std::vector<float> mix(count * 2, 0.0f);
    for (const AudioVoice& voice : voices_) {
        const AudioClip& clip = *voice.clip;
        const double rate = clip.frequency();
        const long frames = clip.frames();
        const bool stereo = clip.channels() == 2;
        for (size_t i = 0; i < count; ++i) {
            double position =
                voice.PositionAt(static_cast<double>(fromFrame + static_cast<long long>(i)) / kRate);
            if (position < 0.0) continue;
            // With 1000 clip frames and a position of 999.25, f0 is 999 and frac 0.25. A loop
            // blends a quarter of frame 0 into the last frame; otherwise the last frame fades to
            // three quarters.
            double at = position * rate;
            long f0 = static_cast<long>(at);
            float frac = static_cast<float>(at - static_cast<double>(f0));
            long f1 = f0 + 1;
            if (f1 >= frames) f1 = voice.loop ? 0 : frames;  // past the end reads as silence
            for (int c = 0; c < 2; ++c) {
                // A mono clip feeds its only channel to both ears.
                int channel = stereo ? c : 0;
                float a = clip.Sample(f0, channel), b = clip.Sample(f1, channel);
                mix[i * 2 + static_cast<size_t>(c)] += voice.gain * (a + (b - a) * frac);
            }
        }
    }
    limiter_.Process(mix.data(), count);
    samples_.reserve(samples_.size() + mix.size());
    for (float value : mix)
        samples_.push_back(static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0f, 32767.0f))));
    frames_ = toFrame;
}

void WavWriterBackend::Finish() {
    if (finished_) return;
    // Set before writing, so that the destructor does not try again after a failed write.
    finished_ = true;
    WriteWav(file_, samples_, kRate);
    Log::Info("audio written to " + file_.string() + " (" +
              std::to_string(static_cast<double>(frames_) / kRate) + " s)");
}

void WavWriterBackend::WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& stereo,
                                int rate) {
    std::string out;
    // Two bytes per sample. The RIFF size leaves out its own 8-byte start: 4 samples make 8 data
    // bytes, a RIFF size of 44 and a file of 52 bytes.
    std::uint32_t dataBytes = static_cast<std::uint32_t>(stereo.size() * 2);
    out += "RIFF";
    PutU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 2);
    PutU32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second: a stereo frame takes 4 bytes, so 44100 Hz gives 176400.
    PutU32(out, static_cast<std::uint32_t>(rate) * 4);
    PutU16(out, 4);
    PutU16(out, 16);
    out += "data";
    PutU32(out, dataBytes);
    for (std::int16_t s : stereo) PutU16(out, static_cast<std::uint16_t>(s));
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) throw std::runtime_error(file.string() + ": cannot write the audio file");
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!stream) throw std::runtime_error(file.string() + ": writing the audio file failed");
}
