/*
 * Plays scripted sessions of the headless game and measures the WAV files they write, either
 * window by window for loudness or by matching a known clip against the mix. A temporary folder
 * holds the input script, the stored data and the output of each run, so runs share no saved
 * state. The mute buttons are tested in-process instead, on the live scene and the main audio
 * mixer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/io/Files.h"
#include "tests/support/TestEngine.h"

namespace {
// Loudness of every 50 ms window of a 16-bit PCM WAV, from its "data" chunk.
std::vector<double> WindowLoudness(const std::string& wav, int& rate) {
    std::vector<double> windows;
    // 44 bytes is the size of the plain PCM header with its "fmt " and "data" chunk heads.
    // Anything shorter gives no windows and leaves `rate` as the caller set it.
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return windows;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    // The chunks begin after the 12 bytes of "RIFF", the file size and "WAVE". Each has a 4-byte
    // id and a 4-byte size ahead of its payload.
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        std::string id = wav.substr(at, 4);
        std::uint32_t size = 0;
        std::memcpy(&size, wav.data() + at + 4, 4);
        if (id == "fmt ") {
            // The payload starts at `at` + 8. The channel count is 2 bytes into it and the sample
            // rate 4 bytes, hence the offsets 10 and 12.
            std::memcpy(&channels, wav.data() + at + 10, 2);
            std::memcpy(&sampleRate, wav.data() + at + 12, 4);
        } else if (id == "data" && channels > 0) {
            rate = static_cast<int>(sampleRate);
            size_t frames = size / (2u * channels);
            // At 44100 Hz a window is 2205 frames. A tail shorter than one window is left out, so
            // the result can be a window short of the playing time.
            size_t window = sampleRate / 20;
            for (size_t start = 0; start + window <= frames; start += window) {
                double sum = 0;
                for (size_t f = start; f < start + window; ++f)
                    for (size_t c = 0; c < channels; ++c) {
                        std::int16_t sample = 0;
                        std::memcpy(&sample, wav.data() + at + 8 + (f * channels + c) * 2, 2);
                        sum += static_cast<double>(sample) * sample;
                    }
                // The root mean square over all channels together, in 16-bit sample units: a
                // constant sample of 200 gives 200, and digital silence gives exactly 0.
                windows.push_back(std::sqrt(sum / static_cast<double>(window * channels)));
            }
            break;
        }
        // Chunks are padded to an even length that their size does not count: a 3-byte chunk moves
        // `at` on by 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1u);
    }
    return windows;
}

// Plays one coin sound at each of seconds 1, 2 and 3 and returns the window loudness of the
// four-second run. `before` is put into the script as it stands, so each line in it must end with
// a newline.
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
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(std::system(command.c_str()), 0);
    int rate = 0;
    // A missing WAV becomes an empty string, which yields no windows and leaves the rate at 0, so
    // the check below fails instead of the test crashing.
    std::vector<double> loudness = WindowLoudness(Files::ReadAll(folder / "out.wav").value_or(""), rate);
    EXPECT_EQ(rate, 44100);
    return loudness;
}

TEST(SoundSessionTest, ThreeCoinsAreThreeBurstsAndMutedEffectsAreSilent) {
    std::vector<double> loudness = PlayCoins("");
    // Four seconds make 80 windows, and two may be missing at the end. The floor also keeps the
    // highest index read below, 70, in range.
    ASSERT_GE(loudness.size(), 78u) << "four seconds of 50 ms windows";
    // The racers land on the start line in the first half second (one footstep each); the coins
    // come after.
    std::vector<int> burstStarts;
    // Starting at window 10, which is 0.5 s, leaves the landing footsteps out. Only a rise through
    // the threshold counts, so a coin that rings over several windows is one burst.
    for (size_t i = 10; i < loudness.size(); ++i) {
        bool loud = loudness[i] > 200.0;
        bool wasLoud = i > 0 && loudness[i - 1] > 200.0;
        if (loud && !wasLoud) burstStarts.push_back(static_cast<int>(i));
    }
    // A window lasts 0.05 s, so the coin at 1 s starts window 1 / 0.05 = 20.
    EXPECT_EQ(burstStarts, (std::vector<int>{20, 40, 60})) << "bursts at 1, 2 and 3 s";
    // Exact zero is asked for, not just quiet: with the music muted and no effect ringing, nothing
    // at all may reach the mix.
    for (int quiet : {5, 15, 30, 50, 70})
        EXPECT_EQ(loudness.at(static_cast<size_t>(quiet)), 0.0) << "window " << quiet;

    std::vector<double> muted = PlayCoins("0.5 call SoundManager.ToggleMuteSFX\n");
    ASSERT_FALSE(muted.empty());
    // The mute lands at 0.5 s, inside window 10, so silence is required from window 11 on. The
    // assertion stops at the first audible window rather than reporting each one.
    for (size_t i = 11; i < muted.size(); ++i) ASSERT_EQ(muted[i], 0.0) << "window " << i;
}
}  // namespace

#include "platform/audio/AudioMixer.h"
#include "sound/SoundManager.h"
#include "tests/support/GameScene.h"

namespace {
TEST(SoundSessionTest, TheHudMuteButtonsSwitchMusicAndEffects) {
    // The main mixer outlives a single test, so it is reset here and again at the end, where the
    // music would otherwise stay muted for whatever runs next in this process.
    AudioMixer::ResetMain();
    GameScene s;
    s.Frames(2);
    SoundManager& sound = *SoundManager::I();
    float decibels = 0.0f;

    s.ui().sfxButton->onClick.Invoke();
    EXPECT_FALSE(sound.isSfxOn);
    ASSERT_TRUE(AudioMixer::Main().GetFloat("sfxVol", decibels));
    // -80 dB is an amplitude factor of 10^(-80/20) = 0.0001, while the 0 dB expected after the
    // second press is a factor of 1.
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
    // Two minutes of interleaved stereo, 10,584,000 samples. Without this a run that ended early
    // could pass the peak checks on too little sound.
    ASSERT_EQ(samples.size(), 120u * 44100u * 2u);
    int peak = 0;
    size_t fullScale = 0;
    for (std::int16_t sample : samples) {
        // Widened to int before abs, since -32768 has no positive counterpart in 16 bits. It
        // becomes 32768 and counts as full scale.
        int size = std::abs(static_cast<int>(sample));
        peak = std::max(peak, size);
        fullScale += size >= 32767;
    }
    EXPECT_EQ(fullScale, 0u);
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 3000) << "the run is heard at all";
}

}  // namespace

namespace {
constexpr int kRate = 44100;

// A session over Scenes/Test: the opening with a stored wallet of 120 coins counting up, a start,
// a win and its claim, a second start, a fail and its retry.
struct PanelSession {
    // Seconds of the presses. They repeat the times written in the input script below, so the two
    // must be changed together.
    static constexpr double kStart = 5, kWin = 10, kClaim = 16, kSecondStart = 24, kFail = 28, kRetry = 31;
    AudioClipRef mix;

    // `before` goes ahead of the fixed script, and `seconds` cuts the session short: with 6, only
    // the start press at 5 s still falls inside the run.
    explicit PanelSession(const std::string& before = "", double seconds = 34) {
        TempFolder folder;
        const std::string data = (folder / "data").string();
        // The wallet is stored by a separate process before the game starts. Both are given the
        // same data directory, which is how the game comes to find the 120 coins.
        EXPECT_EQ(std::system((std::string(SIDELANE_AUTHOR_BINARY) + " prefs set Coin 120 --data-dir '" +
                               data + "' > /dev/null 2>&1")
                                  .c_str()),
                  0);
        folder.Write("input.txt", before +
                                      "5 press StartButton\n10 press WinButton\n16 press ClaimButton\n"
                                      "24 press StartButton\n28 press FailButton\n31 press RetryButton\n");
        std::string command = std::string(SIDELANE_GAME_BINARY) +
                              " --headless --scene Scenes/Test --seconds " + std::to_string(seconds) +
                              " --data-dir '" + data + "' --input '" + (folder / "input.txt").string() +
                              "' --audio-out '" + (folder / "out.wav").string() + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        mix = AudioClip::LoadFile(folder / "out.wav");
    }

    // Loudness of the left channel from `from` up to but not including `to`, in seconds. An empty
    // range gives 0 instead of a division by zero.
    double Rms(double from, double to) const {
        double sum = 0;
        long count = 0;
        for (long f = std::lround(from * kRate); f < std::lround(to * kRate); ++f, ++count)
            sum += std::pow(static_cast<double>(mix->Sample(f, 0)), 2);
        return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    }

    // How loud the committed sound `key` sounds in the left channel when it starts between
    // `from` and `to` seconds: the best least-squares gain of the clip (resampled to the mix's
    // rate as the mixer does) over those starts. Music and other sounds hardly correlate with it,
    // so about its volume when it plays there and near 0 when it does not.
    double GainOf(const std::string& key, double from, double to) const {
        AudioClipRef clip = AudioClip::Load("Sounds/" + key);
        // Clip frames to advance per frame of the mix: a 22050 Hz clip gives 0.5, so the reference
        // gets about two values for each clip frame.
        const double step = static_cast<double>(clip->frequency()) / kRate;
        std::vector<double> reference;
        // The bound keeps frame f + 1 inside the clip, as each value is interpolated between two
        // neighbours: at 2.5 it lies halfway between frames 2 and 3.
        for (double at = 0; at + 1 < static_cast<double>(clip->frames()); at += step) {
            long f = static_cast<long>(at);
            double frac = at - static_cast<double>(f);
            reference.push_back(clip->Sample(f, 0) + (clip->Sample(f + 1, 0) - clip->Sample(f, 0)) * frac);
        }
        double energy = 0;
        for (double r : reference) energy += r * r;
        // Starting at 0 means that a negative match, such as chance correlation with other sounds,
        // is reported as no gain.
        double best = 0;
        for (long lag = std::lround(from * kRate); lag <= std::lround(to * kRate); ++lag) {
            double dot = 0;
            for (size_t i = 0; i < reference.size(); ++i)
                dot += reference[i] * mix->Sample(lag + static_cast<long>(i), 0);
            // If the mix were exactly g times the reference, dot would be g times energy and the
            // quotient g. The largest one belongs to the start that lines up best.
            best = std::max(best, dot / energy);
        }
        return best;
    }
};

// Volume of the first clip in the sound's description under the source tree. A missing file parses
// as an empty object, so at() throws and the test fails rather than comparing against a volume of
// 0.
double VolumeOf(const std::string& key) {
    nlohmann::json sound = nlohmann::json::parse(
        Files::ReadAll(std::filesystem::path(SIDELANE_SOURCE_DIR) / ("Resources/Sounds/" + key + ".json"))
            .value_or("{}"));
    return sound.at("clip").at(0).at("volume").get<double>();
}

TEST(SoundSessionTest, MusicRunsUnderTheWholeSessionAndThePanelsSoundAtTheirPresses) {
    PanelSession session;
    ASSERT_TRUE(session.mix);
    ASSERT_EQ(session.mix->frames(), 34L * kRate);

    // The theme's music from its fade-in on, through both races, panels and transitions.
    for (double t = 1.0; t + 0.5 <= 34.0; t += 0.5)
        EXPECT_GT(session.Rms(t, t + 0.5), 800.0) << "at " << t << " s";

    const double frame = 1.0 / 60.0;
    struct Expected {
        const char* key;
        double at;
    };
    // The countdown lasts 2.5 s with a beep at each third: after the press at 5 s they are due at
    // 5, 5.83 and 6.67 s, and the go sound at 7.5 s.
    const double start = PanelSession::kStart, second = PanelSession::kSecondStart, beat = 2.5 / 3;
    for (const Expected& e : std::vector<Expected>{{"ButtonTap", start},
                                                   {"CountdownBeep", start},
                                                   {"CountdownBeep", start + beat},
                                                   {"CountdownBeep", start + 2 * beat},
                                                   {"CountdownGo", start + 2.5},
                                                   {"WinJingle", PanelSession::kWin},
                                                   {"ButtonTap", PanelSession::kClaim},
                                                   {"CountdownGo", second + 2.5},
                                                   {"FailSting", PanelSession::kFail},
                                                   {"ButtonTap", PanelSession::kRetry}}) {
        const double volume = VolumeOf(e.key);
        // The search spans one game frame before the press to three after it, 2940 mix frames at
        // 44100 Hz, so a sound that is late by more than that is missed.
        const double gain = session.GainOf(std::string(e.key) + "1", e.at - frame, e.at + 3 * frame);
        EXPECT_GT(gain, 0.6 * volume) << e.key << " at " << e.at << " s";
        // The upper bound catches a sound started twice at the same moment, which would measure
        // about double its volume.
        EXPECT_LT(gain, 1.2 * volume) << e.key << " at " << e.at << " s";
    }
    // The stored 120 coins count up on the wallet a second after the start, ticking as they go.
    EXPECT_GT(session.GainOf("CoinTick1", 1.0, 4.2), 0.6 * VolumeOf("CoinTick"));
    // Where nothing was pressed the same measure finds nothing.
    EXPECT_LT(session.GainOf("WinJingle1", 20.0 - frame, 20.0 + 3 * frame), 0.1 * VolumeOf("WinJingle"));
    // The win jingle is playing at this moment, so this also shows that the measure tells one
    // sound from another.
    EXPECT_LT(session.GainOf("FailSting1", PanelSession::kWin - frame, PanelSession::kWin + 3 * frame),
              0.1 * VolumeOf("FailSting"));

    int peak = 0;
    for (std::int16_t sample : session.mix->samples())
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    EXPECT_LT(peak, 32767);
}

TEST(SoundSessionTest, TheMusicButtonSilencesTheMusicAlone) {
    // Between the wallet's count and the start tap only the music sounds.
    EXPECT_GT(PanelSession("", 6).Rms(4.3, 4.9), 800.0);
    // Muted at time 0, so that the same stretch that is loud in the session above must be exactly
    // silent here, while the countdown beep after the start press is still heard.
    PanelSession muted("0 call SoundManager.ToggleMuteMusic\n", 6);
    EXPECT_EQ(muted.Rms(4.3, 4.9), 0.0);
    EXPECT_GT(muted.GainOf("CountdownBeep1", 5.0 - 1.0 / 60, 5.0 + 3.0 / 60),
              0.6 * VolumeOf("CountdownBeep"));
}
}  // namespace
