#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/io/Files.h"
#include "tests/support/TestEngine.h"

namespace {
// Loudness of every 50 ms window of a 16-bit PCM WAV, from its "data" chunk.
std::vector<double> WindowLoudness(const std::string& wav, int& rate) {
    std::vector<double> windows;
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return windows;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        std::string id = wav.substr(at, 4);
        std::uint32_t size = 0;
        std::memcpy(&size, wav.data() + at + 4, 4);
        if (id == "fmt ") {
            std::memcpy(&channels, wav.data() + at + 10, 2);
            std::memcpy(&sampleRate, wav.data() + at + 12, 4);
        } else if (id == "data" && channels > 0) {
            rate = static_cast<int>(sampleRate);
            size_t frames = size / (2u * channels);
            size_t window = sampleRate / 20;
            for (size_t start = 0; start + window <= frames; start += window) {
                double sum = 0;
                for (size_t f = start; f < start + window; ++f)
                    for (size_t c = 0; c < channels; ++c) {
                        std::int16_t sample = 0;
                        std::memcpy(&sample, wav.data() + at + 8 + (f * channels + c) * 2, 2);
                        sum += static_cast<double>(sample) * sample;
                    }
                windows.push_back(std::sqrt(sum / static_cast<double>(window * channels)));
            }
            break;
        }
        at += 8 + size + (size & 1u);
    }
    return windows;
}

std::vector<double> PlayCoins(const std::string& before) {
    TempFolder folder;
    // The music is muted: what is heard is the effects alone.
    folder.Write("input.txt", "0 call SoundManager.ToggleMuteMusic\n" + before +
                                  "1 call SoundManager.PlaySound CoinPickUp -1\n"
                                  "2 call SoundManager.PlaySound CoinPickUp -1\n"
                                  "3 call SoundManager.PlaySound CoinPickUp -1\n");
    std::string command = std::string(SIDELANE_GAME_BINARY) +
                          " --headless --seconds 4 --scene Scenes/Main --data-dir '" +
                          (folder / "data").string() + "' --input '" + (folder / "input.txt").string() +
                          "' --audio-out '" + (folder / "out.wav").string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    int rate = 0;
    std::vector<double> loudness = WindowLoudness(Files::ReadAll(folder / "out.wav").value_or(""), rate);
    EXPECT_EQ(rate, 44100);
    return loudness;
}

TEST(SoundSessionTest, ThreeCoinsAreThreeBurstsAndMutedEffectsAreSilent) {
    std::vector<double> loudness = PlayCoins("");
    ASSERT_GE(loudness.size(), 78u) << "four seconds of 50 ms windows";
    // The racers land on the start line in the first half second (one footstep each); the coins
    // come after.
    std::vector<int> burstStarts;
    for (size_t i = 10; i < loudness.size(); ++i) {
        bool loud = loudness[i] > 200.0;
        bool wasLoud = i > 0 && loudness[i - 1] > 200.0;
        if (loud && !wasLoud) burstStarts.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(burstStarts, (std::vector<int>{20, 40, 60})) << "bursts at 1, 2 and 3 s";
    for (int quiet : {5, 15, 30, 50, 70})
        EXPECT_EQ(loudness.at(static_cast<size_t>(quiet)), 0.0) << "window " << quiet;

    std::vector<double> muted = PlayCoins("0.5 call SoundManager.ToggleMuteSFX\n");
    ASSERT_FALSE(muted.empty());
    for (size_t i = 11; i < muted.size(); ++i) ASSERT_EQ(muted[i], 0.0) << "window " << i;
}
}  // namespace

#include "platform/audio/AudioMixer.h"
#include "sound/SoundManager.h"
#include "tests/support/GameScene.h"

namespace {
TEST(SoundSessionTest, TheHudMuteButtonsSwitchMusicAndEffects) {
    AudioMixer::ResetMain();
    GameScene s;
    s.Frames(2);
    SoundManager& sound = *SoundManager::I();
    float decibels = 0.0f;

    s.ui().sfxButton->onClick.Invoke();
    EXPECT_FALSE(sound.isSfxOn);
    ASSERT_TRUE(AudioMixer::Main().GetFloat("sfxVol", decibels));
    EXPECT_FLOAT_EQ(decibels, -80.0f);
    EXPECT_EQ(s.ui().sfxButton->GetComponent<Image>()->sprite, s.ui().sfxMuted);
    s.ui().sfxButton->onClick.Invoke();
    ASSERT_TRUE(AudioMixer::Main().GetFloat("sfxVol", decibels));
    EXPECT_FLOAT_EQ(decibels, 0.0f);

    s.ui().musicButton->onClick.Invoke();
    EXPECT_FALSE(sound.isMusicOn);
    ASSERT_TRUE(AudioMixer::Main().GetFloat("musicVol", decibels));
    EXPECT_FLOAT_EQ(decibels, -80.0f);
    AudioMixer::ResetMain();
}
// Two minutes of the bot racing, with every hit of every racer: many hits land in one frame at
// walls and logs, and the mix still stays under full scale.
TEST(SoundSessionTest, TwoMinutesOfAutoplayNeverReachFullScale) {
    TempFolder folder;
    std::string command = std::string(SIDELANE_GAME_BINARY) +
                          " --headless --autoplay --seed 1 --fps 60 --seconds 120 --data-dir '" +
                          (folder / "data").string() + "' --audio-out '" + (folder / "out.wav").string() +
                          "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    AudioClipRef written = AudioClip::LoadFile(folder / "out.wav");
    const std::vector<std::int16_t>& samples = written->samples();
    ASSERT_EQ(samples.size(), 120u * 44100u * 2u);
    int peak = 0;
    size_t fullScale = 0;
    for (std::int16_t sample : samples) {
        int size = std::abs(static_cast<int>(sample));
        peak = std::max(peak, size);
        fullScale += size >= 32767;
    }
    EXPECT_EQ(fullScale, 0u);
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 3000) << "the run is heard at all";
}

}  // namespace
