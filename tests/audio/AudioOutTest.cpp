/*
 * Tests the --audio-out option from end to end: the real game binary runs headless on a tiny
 * scene, an input script triggers the sounds, and the WAV file it leaves is read back. RunGame
 * builds the resources, starts the process and returns the interleaved stereo samples. The tests
 * then find the bursts and check the silence between them. Parsing of the option is tested
 * separately, without a process.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/app/Options.h"
#include "platform/audio/AudioClip.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TestEngine.h"

namespace {

// The command goes through a shell, so the quotes keep a path with spaces in one argument. The
// path itself must not contain a single quote.
std::string Quote(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Gives an empty string if the file can't be opened, which RunGame then reports as a missing SFX
// group.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game executable, headless, on a scene whose one source the input script plays three
// times; returns what --audio-out wrote.
std::vector<std::int16_t> RunGame(const TempFolder& folder, double sfxDecibels) {
    std::string mixer = ReadText(std::filesystem::path(SIDELANE_SOURCE_DIR) / "Resources/Sounds/Mixer.json");
    // Matched as text, so the game's mixer file must spell this group with exactly this spacing
    // and order of fields.
    std::string sfx = "{\"name\": \"SFX\", \"parent\": \"Master\", \"volume\": 0}";
    size_t at = mixer.find(sfx);
    EXPECT_NE(at, std::string::npos) << "the game's mixer has no plain SFX group";
    // EXPECT_NE doesn't stop the function, and replace throws when given npos as a position.
    if (at != std::string::npos)
        mixer.replace(
            at, sfx.size(),
            "{\"name\": \"SFX\", \"parent\": \"Master\", \"volume\": " + std::to_string(sfxDecibels) + "}");
    folder.Write("res/Sounds/Mixer.json", mixer);
    folder.Write("res/Sounds/Beep.wav", WavBytes(1, 1, 22050, 16, ToneSamples(0.1)));
    folder.Write("res/Scenes/Beep.json", R"({"objects": [{"name": "Coin", "components": [
        {"type": "AudioSource", "fields": {"clip": "Sounds/Beep", "outputAudioMixerGroup": "SFX"}}]}]})");
    folder.Write("input.txt",
                 "0.5 call AudioSource.Play\n1.5 call AudioSource.Play\n2.5 call AudioSource.Play\n");
    std::filesystem::path out = folder / "out.wav";
    std::string command = std::string(SIDELANE_GAME_BINARY) +
                          " --headless --seconds 3 --fps 60 --scene Scenes/Beep" + " --resources " +
                          Quote(folder / "res") + " --data-dir " + Quote(folder / "data") + " --input " +
                          Quote(folder / "input.txt") + " --audio-out " + Quote(out) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    // The output was read to its end first, so the game can't block on a full pipe. pclose then
    // waits for the process to exit, which is why the WAV file can be opened on the next line.
    EXPECT_EQ(pclose(pipe), 0) << output;
    AudioClipRef written = AudioClip::LoadFile(out);
    EXPECT_EQ(written->channels(), 2);
    EXPECT_EQ(written->frequency(), 44100);
    return written->samples();
}

TEST(AudioOutTest, OptionTakesTheFile) {
    EXPECT_FALSE(Options::Parse({"--headless"}).audioOut);
    EXPECT_EQ(*Options::Parse({"--headless", "--audio-out", "run.wav"}).audioOut, "run.wav");
    EXPECT_THROW(Options::Parse({"--audio-out"}), std::invalid_argument);
    EXPECT_NE(Options::Usage().find("--audio-out FILE"), std::string::npos);
}

TEST(AudioOutTest, GameWritesThreeBurstsWhereTheScriptPlaysThem) {
    TempFolder folder;
    std::vector<std::int16_t> samples = RunGame(folder, 0.0);
    // Three seconds of 44100 frames with two channels: 264600 values.
    EXPECT_EQ(samples.size(), 3u * 44100u * 2u);
    std::vector<std::pair<double, double>> bursts = Bursts(samples);
    ASSERT_EQ(bursts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        double start = 0.5 + static_cast<double>(i);
        // The script acts in the first frame at or after its time.
        EXPECT_NEAR(bursts[i].first, start, 1.0 / 60.0 + 0.002) << i;
        EXPECT_NEAR(bursts[i].second - bursts[i].first, 0.1, 0.003) << i;
    }
    EXPECT_EQ(Peak(samples, 0.0, 0.5), 0);
    // Starts 1 ms after the measured end of the burst, to keep its last samples out of the
    // silence.
    EXPECT_EQ(Peak(samples, bursts[0].second + 0.001, 1.5), 0);
    EXPECT_EQ(Peak(samples, bursts[1].second + 0.001, 2.5), 0);
}

TEST(AudioOutTest, EffectsAtMinus80WriteSilence) {
    TempFolder folder;
    std::vector<std::int16_t> samples = RunGame(folder, -80.0);
    // The full length is still written, so the silence below is not just an empty file.
    EXPECT_EQ(samples.size(), 3u * 44100u * 2u);
    EXPECT_EQ(Peak(samples, 0.0, 3.0), 0);
}

}  // namespace
