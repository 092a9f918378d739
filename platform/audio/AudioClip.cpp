/*
 * Turns WAV bytes or raw samples into clips and manages when their samples are in memory. Parse
 * checks the bytes and hands them to Make, which fills the clip and measures its peaks. Load adds
 * a cache keyed by resource path, remembers the file and drops the samples at once; samples()
 * later brings them back through ReadAgain. Length and peaks stay in memory throughout, so timing
 * and level questions need no disk access. The cache and the reloading take no lock.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace {
std::map<std::string, AudioClipRef>& Cache() {
    static std::map<std::string, AudioClipRef> cache;
    return cache;
}

// The caller must have checked that four bytes follow `at`. Going through unsigned char keeps
// bytes above 127 from turning negative before the shift: 44 AC 00 00 (hex) gives 44100.
std::uint32_t ReadU32(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": no such sound file");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
}  // namespace

AudioClipRef AudioClip::FromWav(const std::string& bytes, const std::string& where, const std::string& path) {
    return Parse(bytes, where, path);
}

// Walks the chunks after the 12-byte header, skipping unknown ones, and returns at the first data
// chunk. The format chunk must come earlier, because the data checks depend on its values. The
// result is not const so that Load can still set the file on it.
std::shared_ptr<AudioClip> AudioClip::Parse(const std::string& bytes, const std::string& where,
                                            const std::string& path) {
    auto fail = [&](const std::string& what) -> LoadError { return LoadError(where + ": " + what); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw fail("not a WAV file (no RIFF/WAVE header)");
    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        std::uint32_t size = ReadU32(bytes, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) throw fail("the format chunk is cut short");
            format = ReadU16(bytes, body);
            channels = ReadU16(bytes, body + 2);
            rate = ReadU32(bytes, body + 4);
            bits = ReadU16(bytes, body + 14);
            // The extensible format keeps its real sample format 24 bytes into the chunk. If the
            // chunk is too short for that, 0xFFFE stays in place and the data branch refuses it as
            // not PCM.
            if (format == kFormatExtensible && size >= 40 && body + 26 <= bytes.size())
                format = ReadU16(bytes, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) throw fail("the sample data comes before the format chunk");
            if (format != kFormatPcm)
                throw fail("sample format " + std::to_string(format) + " is not supported (only PCM)");
            if (bits != 16) throw fail(std::to_string(bits) + "-bit samples are not supported (only 16-bit)");
            if (channels != 1 && channels != 2)
                throw fail(std::to_string(channels) + " channels are not supported (only mono or stereo)");
            if (rate < 1000 || rate > 192000)
                throw fail("sample rate " + std::to_string(rate) + " Hz is out of range");
            if (body + size > bytes.size()) throw fail("the sample data is cut short");
            // A stereo frame is 4 bytes, so a size of 10 is refused. The channel check above has
            // to come first, as it also keeps this divisor from being zero.
            if (size % (2u * channels) != 0) throw fail("the sample data ends in the middle of a frame");
            std::vector<std::int16_t> samples(size / 2);
            // WAV samples are little-endian, like every machine the game runs on.
            if (size > 0) std::memcpy(samples.data(), bytes.data() + body, size);
            return Make(std::move(samples), channels, static_cast<int>(rate), path);
        }
        // The padding byte is not counted in the size: a 5-byte chunk starting at 12 has its body
        // at 20, and the next chunk starts at 26, not 25.
        at = body + size + (size & 1u);  // chunks are padded to an even length
    }
    throw fail(haveFormat ? "no sample data chunk" : "no format chunk");
}

AudioClipRef AudioClip::FromSamples(std::vector<std::int16_t> samples, int channels, int frequency,
                                    const std::string& path) {
    return Make(std::move(samples), channels, frequency, path);
}

std::shared_ptr<AudioClip> AudioClip::Make(std::vector<std::int16_t> samples, int channels, int frequency,
                                           const std::string& path) {
    auto clip = std::make_shared<AudioClip>();
    clip->samples_ = std::move(samples);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Whole frames only: 5 samples in stereo count as 2 frames. Zero channels give an empty clip
    // instead of a division by zero.
    clip->frames_ = channels > 0 ? static_cast<long>(clip->samples_.size()) / channels : 0;
    clip->path_ = path;
    // Has to come last, since measuring reads the samples, frame count, channels and rate set
    // above.
    clip->MeasurePeaks();
    return clip;
}

// Reached from samples() when a clip with frames has none in memory. It is const and changes only
// mutable members, so a reader of a const clip can trigger a disk read.
const std::vector<std::int16_t>& AudioClip::ReadAgain() const {
    if (file_.empty()) return samples_;
    const size_t count = static_cast<size_t>(frames_) * static_cast<size_t>(channels_);
    try {
        std::shared_ptr<AudioClip> again = Parse(ReadFile(file_), file_.string(), path_);
        // The stored length and block peaks describe the file as first loaded, and callers index
        // by the old frame count, so a file with another shape is treated as a failure.
        if (again->channels_ != channels_ || again->frequency_ != frequency_ || again->frames_ != frames_)
            throw LoadError(file_.string() + ": the sound file changed since it was loaded");
        samples_ = std::move(again->samples_);
    } catch (const LoadError& error) {
        // What was checked at load is gone: the clip keeps its length and plays silence.
        Log::Error(std::string(error.what()) + "; the sound plays silent");
        // Zeros of the full count keep every index below frames() * channels() valid. With the
        // file path cleared, ReleaseSamples leaves these zeros alone, so the failure is logged
        // once and the disk is not tried again.
        samples_.assign(count, 0);
        file_.clear();
    }
    return samples_;
}

// References obtained from samples() must not be used after this. Without a file to read again the
// samples are the only copy, so such a clip keeps them.
void AudioClip::ReleaseSamples() const {
    if (file_.empty()) return;
    samples_.clear();
    // clear() alone would keep the capacity and free no memory.
    samples_.shrink_to_fit();
}

// At 44100 Hz a block is 441 frames, and the count is rounded up: 1000 frames make 3 blocks, the
// last one partly filled. The minimum of 1 keeps the division valid for rates below 100.
void AudioClip::MeasurePeaks() {
    const long block = std::max(1, frequency_ / 100);
    const long count = frames();
    blockPeaks_.assign(static_cast<size_t>((count + block - 1) / block), 0.0f);
    for (long f = 0; f < count; ++f)
        for (int c = 0; c < channels_; ++c) {
            float& peak = blockPeaks_[static_cast<size_t>(f / block)];
            // The conversion to float comes before the absolute value, so -32768 gives 32768,
            // which 16 bits could not hold.
            peak = std::max(peak, std::fabs(static_cast<float>(Sample(f, c))));
        }
}

// Takes the largest of the blocks the span touches, plus one more as a margin. With 10 ms blocks,
// 0.025 s and a span of 0.02 s give first 2 and last 5, so blocks 2 to 5 are compared.
float AudioClip::PeakWithin(double seconds, double span, bool loop) const {
    if (blockPeaks_.empty() || frequency_ <= 0) return 0.0f;
    const double block = static_cast<double>(std::max(1, frequency_ / 100)) / frequency_;
    const long blocks = static_cast<long>(blockPeaks_.size());
    const long first = static_cast<long>(std::floor(std::max(seconds, 0.0) / block));
    const long last =
        static_cast<long>(std::floor((std::max(seconds, 0.0) + std::max(span, 0.0)) / block)) + 1;
    float peak = 0.0f;
    // A looped clip heard for longer than itself plays every block.
    for (long b = first; b <= last && b - first < blocks; ++b) {
        if (b >= blocks && !loop) break;
        peak = std::max(peak, blockPeaks_[static_cast<size_t>(b % blocks)]);
    }
    return peak;
}

AudioClipRef AudioClip::LoadFile(const std::filesystem::path& file) {
    return Parse(ReadFile(file), file.string(), file.string());
}

// The key is the path as passed in, without the added extension. A failed load throws before the
// cache is touched, so the next call tries the file again.
AudioClipRef AudioClip::Load(const std::string& resourcePath) {
    auto found = Cache().find(resourcePath);
    if (found != Cache().end()) return found->second;
    std::filesystem::path file = Resources::Root() / resourcePath;
    if (!file.has_extension()) file += ".wav";
    std::shared_ptr<AudioClip> clip = Parse(ReadFile(file), file.string(), resourcePath);
    clip->file_ = file;
    // The parse above has proved the file readable and measured it; the first call of samples()
    // reads it a second time.
    clip->ReleaseSamples();
    Cache()[resourcePath] = clip;
    return clip;
}

// Clips still held elsewhere live on, but a later Load of the same path makes a separate object
// that compares unequal to them.
void AudioClip::ClearCache() {
    Cache().clear();
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(frames()) / frequency_);
}

void Codec<AudioClipRef>::Read(const nlohmann::json& j, AudioClipRef& v, FieldReadContext&) {
    if (j.is_null()) {
        v = nullptr;
    } else if (j.is_string()) {
        try {
            v = AudioClip::Load(j.get<std::string>());
        } catch (const LoadError& e) {
            // Keeps the message, which names the file and the fault, while changing the type to a
            // field error.
            throw FieldError(e.what());
        }
    } else {
        ThrowFieldError("a sound path (\"Sounds/Coin1\") or null", j);
    }
}

void Codec<AudioClipRef>::Write(nlohmann::json& j, const AudioClipRef& v, FieldWriteContext&) {
    if (v)
        j = v->path();
    else
        j = nullptr;
}
