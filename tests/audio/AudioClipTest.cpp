/*
 * Checks how WAV files become clips: the header is parsed on loading, clips are shared by resource
 * path, and samples are dropped from memory until somebody reads them. The tests write small files
 * into a temporary resource root, load them by path without the extension, and look at the clip or
 * at the LoadError. Because the cache outlives a test, it is cleared around each one. The last
 * test turns to the sounds in the source tree and holds them to limits on length and size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Sounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TestEngine.h"

namespace {

class AudioClipTest : public ::testing::Test {
protected:
    // Several tests write different content under the same path, such as Sounds/Stereo, so a clip
    // left in the cache would be handed to the next test in place of its own file.
    void SetUp() override { AudioClip::ClearCache(); }
    void TearDown() override { AudioClip::ClearCache(); }

    TempFolder folder;
    // Declared after folder because it is built from its path, and so it is also destroyed first.
    ResourceRoot root{folder.path()};
};

TEST_F(AudioClipTest, LoadsMonoAndStereoAndSharesTheLoadedClip) {
    folder.Write("Sounds/Mono.wav", WavBytes(1, 1, 22050, 16, ToneSamples(0.5)));
    // Interleaved, so eight values in two channels make four frames. Sample(2, 0) is value 2 * 2 +
    // 0 = 4, which is 300, and channel 1 is the value after it.
    std::vector<std::int16_t> stereo = {100, -100, 200, -200, 300, -300, 400, -400};
    folder.Write("Sounds/Stereo.wav", WavBytes(1, 2, 44100, 16, stereo));

    AudioClipRef mono = AudioClip::Load("Sounds/Mono");
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_EQ(mono->frequency(), 22050);
    EXPECT_NEAR(mono->length(), 0.5f, 1e-4f);
    EXPECT_EQ(mono->path(), "Sounds/Mono");
    EXPECT_EQ(AudioClip::Load("Sounds/Mono"), mono);

    AudioClipRef two = AudioClip::Load("Sounds/Stereo");
    EXPECT_EQ(two->channels(), 2);
    EXPECT_EQ(two->frames(), 4);
    EXPECT_EQ(two->Sample(2, 0), 300);
    EXPECT_EQ(two->Sample(2, 1), -300);
    EXPECT_EQ(two->Sample(4, 0), 0);  // past the end
}

TEST_F(AudioClipTest, SkipsUnknownChunksAndTheirPadding) {
    std::string bytes = WavBytes(1, 1, 22050, 16, {1, 2, 3});
    // An odd-sized "LIST" chunk before the data is padded to an even length.
    std::string list = std::string("LIST") + std::string("\x03\0\0\0", 4) + "abc" + std::string(1, '\0');
    // The RIFF header takes 12 bytes and the format chunk 24, so 36 is where the data chunk
    // begins. A reader that moved on by the stated 3 bytes alone would look for the next chunk one
    // byte early, at the padding.
    bytes.insert(36, list);
    folder.Write("Sounds/Listed.wav", bytes);
    AudioClipRef clip = AudioClip::Load("Sounds/Listed");
    EXPECT_EQ(clip->frames(), 3);
    EXPECT_EQ(clip->Sample(2, 0), 3);
}

// Loaded clips wait on disk: their samples come back when read, as they were.
TEST_F(AudioClipTest, ALoadedClipKeepsItsSamplesOnlyWhileTheyAreRead) {
    std::vector<std::int16_t> stereo = {100, -100, 200, -200, 300, -300};
    folder.Write("Sounds/Stereo.wav", WavBytes(1, 2, 44100, 16, stereo));
    AudioClipRef clip = AudioClip::Load("Sounds/Stereo");
    // Has to be asked before samples() is called, since that call brings the samples back into
    // memory. The frame count and the peak are available without them.
    EXPECT_FALSE(clip->hasSamplesInMemory());
    EXPECT_EQ(clip->frames(), 3);
    EXPECT_GT(clip->PeakWithin(0.0, 1.0, false), 299.0f) << "measured when loaded";
    EXPECT_EQ(clip->samples(), stereo);
    EXPECT_TRUE(clip->hasSamplesInMemory());
    clip->ReleaseSamples();
    EXPECT_EQ(clip->Sample(2, 1), -300);

    // A clip made from samples has no file behind it, so releasing would lose the data; the call
    // leaves them in place.
    AudioClipRef made = AudioClip::FromSamples(stereo, 2, 44100);
    made->ReleaseSamples();
    EXPECT_TRUE(made->hasSamplesInMemory()) << "nowhere to read them again from";
}

// A file that changed under a loaded clip plays silence of the clip's length, and says so.
TEST_F(AudioClipTest, AFileChangedAfterLoadingPlaysSilentAndIsNamed) {
    folder.Write("Sounds/Gone.wav", WavBytes(1, 1, 22050, 16, {5, 6, 7}));
    folder.Write("Sounds/Shorter.wav", WavBytes(1, 1, 22050, 16, {5, 6, 7}));
    AudioClipRef gone = AudioClip::Load("Sounds/Gone");
    AudioClipRef shorter = AudioClip::Load("Sounds/Shorter");
    // The change falls between Load and the first samples() call, the moment when the clip goes
    // back to its file. Both clips must still give three zeros, the length known from loading,
    // although one file is gone and the other now holds one sample.
    std::filesystem::remove(folder.path() / "Sounds/Gone.wav");
    folder.Write("Sounds/Shorter.wav", WavBytes(1, 1, 22050, 16, {5}));
    LogCapture log;
    EXPECT_EQ(gone->samples(), std::vector<std::int16_t>(3, 0));
    EXPECT_EQ(shorter->samples(), std::vector<std::int16_t>(3, 0));
    EXPECT_TRUE(log.Contains("Gone.wav: no such sound file; the sound plays silent"));
    EXPECT_TRUE(log.Contains("Shorter.wav: the sound file changed since it was loaded"));
}

// One faulty file: its full contents and a piece of the message it must cause. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct BrokenCase {
    const char* name;
    std::string bytes;
    const char* message;
};

// Takes the parameter interface beside the fixture, because AudioClipTest already derives from
// Test and TestWithParam would bring in a second Test base.
class AudioClipErrorTest : public AudioClipTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(AudioClipErrorTest, NamesTheFileAndTheFault) {
    const BrokenCase& c = GetParam();
    folder.Write("Sounds/Bad.wav", c.bytes);
    try {
        AudioClip::Load("Sounds/Bad");
        // FAIL returns from the test, so the reload further down is reached only after a
        // LoadError.
        FAIL() << "loaded a broken file";
    } catch (const LoadError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("Sounds/Bad.wav"), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // A failed load is not cached: a fixed file loads next time.
    folder.Write("Sounds/Bad.wav", WavBytes(1, 1, 22050, 16, {1, 2}));
    EXPECT_EQ(AudioClip::Load("Sounds/Bad")->frames(), 2);
}

// Drops the last 10 bytes, five 16-bit samples, while the header goes on stating the full size.
std::string Truncated() {
    std::string bytes = WavBytes(1, 1, 22050, 16, ToneSamples(0.01));
    return bytes.substr(0, bytes.size() - 10);
}

// The first argument of WavBytes is the format code, which is how the Float case gets format 3.
// NoData keeps the first 36 bytes, the RIFF header and the format chunk, and so ends just before
// the data chunk.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioClipErrorTest,
    ::testing::Values(
        BrokenCase{"NotWav", "hello, this is text", "not a WAV file"},
        BrokenCase{"EightBit", WavBytes(1, 1, 22050, 8, {0}), "8-bit samples are not supported"},
        BrokenCase{"Float", WavBytes(3, 1, 22050, 32, {0, 0}), "sample format 3 is not supported"},
        BrokenCase{"SixChannels", WavBytes(1, 6, 22050, 16, {0, 0, 0, 0, 0, 0}), "6 channels"},
        BrokenCase{"CutShort", Truncated(), "cut short"},
        BrokenCase{"NoData", WavBytes(1, 1, 22050, 16, {}).substr(0, 36), "no sample data"},
        BrokenCase{"ZeroRate", WavBytes(1, 1, 0, 16, {0}), "sample rate 0 Hz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioClipTest, MissingFileNamesTheFile) {
    try {
        AudioClip::Load("Sounds/Nowhere");
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("Sounds/Nowhere.wav: no such sound file"), std::string::npos)
            << e.what();
    }
}

TEST_F(AudioClipTest, ClipFieldsReadAndWriteTheResourcePath) {
    folder.Write("Sounds/Coin.wav", WavBytes(1, 1, 22050, 16, {5, 6}));
    NullReadContext read;
    AudioClipRef clip;
    // In a field, a string loads the clip at that path and null empties the reference. A number or
    // a path without a file throws FieldError, not the LoadError that Load itself throws.
    Codec<AudioClipRef>::Read(nlohmann::json("Sounds/Coin"), clip, read);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->path(), "Sounds/Coin");
    Codec<AudioClipRef>::Read(nlohmann::json(nullptr), clip, read);
    EXPECT_FALSE(clip);
    EXPECT_THROW(Codec<AudioClipRef>::Read(nlohmann::json(3), clip, read), FieldError);
    EXPECT_THROW(Codec<AudioClipRef>::Read(nlohmann::json("Sounds/Nope"), clip, read), FieldError);
}

// Every committed sound loads: hits are short, the panels' jingles under two seconds, and the
// music loops long enough not to tire and small enough to ship. Every key the game plays has a
// first variation.
TEST(CommittedSoundsTest, EveryKeyHasShortSoundsThatLoad) {
    // There is no fixture here, so the cache is cleared by hand at both ends.
    AudioClip::ClearCache();
    const std::filesystem::path folder = std::filesystem::path(SIDELANE_SOURCE_DIR) / "Resources/Sounds";
    const std::vector<std::string> jingles = {"WinJingle1", "FailSting1", "UpgradeBuy1"};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        const std::string name = entry.path().stem().string();
        AudioClipRef clip = AudioClip::Load("Sounds/" + name);
        if (name.starts_with("Music")) {
            EXPECT_GE(clip->length(), 5.0f) << entry.path();
            EXPECT_LE(clip->length(), 25.0f) << entry.path();
            // 1u << 20 is 1048576 bytes, one mebibyte.
            EXPECT_LE(std::filesystem::file_size(entry.path()), 1u << 20) << entry.path();
            continue;
        }
        // Names are matched with their variation number, so a second variation such as WinJingle2
        // would be held to the 0.6 s of a hit until it is added to the list.
        const bool jingle = std::find(jingles.begin(), jingles.end(), name) != jingles.end();
        EXPECT_GE(clip->length(), 0.05f) << entry.path();
        EXPECT_LE(clip->length(), jingle ? 2.0f : 0.6f) << entry.path();
    }
    std::vector<std::string> keys = EnumNames<Sounds>::Get();
    // Uses the enumerator's value as an index into the names, so the two must run in step. Keys
    // placed before HammerWall are not checked for a file.
    for (size_t i = static_cast<size_t>(Sounds::HammerWall); i < keys.size(); ++i)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / (keys[i] + "1.wav"))) << keys[i];
    AudioClip::ClearCache();
}

}  // namespace
