#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"

// The bytes of a WAV file with a plain 16-byte format chunk and the given header values.
inline std::string WavBytes(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                            std::uint16_t bits, const std::vector<std::int16_t>& samples) {
    auto u32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& out, std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    std::string out = "RIFF";
    u32(out, static_cast<std::uint32_t>(36 + samples.size() * 2));
    out += "WAVEfmt ";
    u32(out, 16);
    u16(out, format);
    u16(out, channels);
    u32(out, rate);
    u32(out, rate * channels * (bits / 8u));
    u16(out, static_cast<std::uint16_t>(channels * (bits / 8u)));
    u16(out, bits);
    out += "data";
    u32(out, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t s : samples) u16(out, static_cast<std::uint16_t>(s));
    return out;
}

// A steady 440 Hz mono tone at 22.05 kHz.
inline std::vector<std::int16_t> ToneSamples(double seconds, double amplitude = 16000.0, int rate = 22050) {
    std::vector<std::int16_t> samples(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate)));
    return samples;
}

inline AudioClipRef ToneClip(double seconds, double amplitude = 16000.0) {
    return AudioClip::FromSamples(ToneSamples(seconds, amplitude), 1, 22050, "Sounds/Tone");
}

// Reading 44.1 kHz stereo output.
// Loudest sample of either channel in [from, to) seconds.
inline int Peak(const std::vector<std::int16_t>& stereo, double from, double to) {
    size_t begin = static_cast<size_t>(std::max(0.0, from) * 44100) * 2;
    size_t end = std::min(stereo.size(), static_cast<size_t>(to * 44100) * 2);
    int peak = 0;
    for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(static_cast<int>(stereo[i])));
    return peak;
}

// Where the sound starts and stops: runs of samples above a small threshold, in seconds.
inline std::vector<std::pair<double, double>> Bursts(const std::vector<std::int16_t>& stereo) {
    std::vector<std::pair<double, double>> bursts;
    const double gap = 0.05;  // a sine crosses zero; quieter stretches shorter than this belong to the burst
    double lastLoud = -1.0;
    for (size_t frame = 0; frame < stereo.size() / 2; ++frame) {
        if (std::abs(stereo[frame * 2]) < 200 && std::abs(stereo[frame * 2 + 1]) < 200) continue;
        double t = static_cast<double>(frame) / 44100;
        if (bursts.empty() || t - lastLoud > gap) bursts.push_back({t, t});
        bursts.back().second = t;
        lastLoud = t;
    }
    return bursts;
}
