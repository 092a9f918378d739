/*
 * Checks the mixer's arithmetic and its parsing: groups form a tree, a group's gain is the product
 * of the gains from it up to the root, and exposed parameters override a group's authored volume
 * by name. Most tests build a small tree from JSON and set decibels through SetFloat, then read
 * the outcome with GroupGain. One test uses the process-wide main mixer instead, and resets it
 * before and after so that its settings don't leak. The last feeds broken JSON and expects errors
 * that name the field.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace {

// Master holds SFX and Music, and Hits sits below SFX. The authored -6.0206 dB is a gain of one
// half. Music is left without an exposed parameter, which the test of unknown names relies on.
AudioMixer ThreeLevels() {
    return AudioMixer::FromJson(nlohmann::json::parse(R"({
        "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master", "volume": -6.0206},
                   {"name": "Hits", "parent": "SFX"}, {"name": "Music", "parent": "Master"}],
        "exposedParameters": [{"name": "masterVol", "group": "Master"}, {"name": "sfxVol", "group": "SFX"},
                              {"name": "hitsVol", "group": "Hits"}]})"),
                                "test mixer");
}

TEST(AudioMixerTest, DecibelsToGain) {
    struct Case {
        float decibels;
        float gain;
    };
    // The gain is 10^(dB / 20), so -20 gives 0.1. At -80 and below it is exactly 0, while -79
    // still gives a small gain, and above 20 it stays at 10. The tolerance is relative, with a
    // small fixed part for the cases that expect 0.
    for (Case c : {Case{-80.0f, 0.0f}, Case{-200.0f, 0.0f}, Case{0.0f, 1.0f}, Case{-6.0206f, 0.5f},
                   Case{-20.0f, 0.1f}, Case{-79.0f, 1.122e-4f}, Case{20.0f, 10.0f}, Case{40.0f, 10.0f}})
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.decibels), c.gain, c.gain * 1e-3f + 1e-7f) << c.decibels;
}

TEST(AudioMixerTest, GroupsMultiplyDownTheTree) {
    AudioMixer mixer = ThreeLevels();
    EXPECT_NEAR(mixer.GroupGain("Hits"), 0.5f, 1e-4f);  // authored -6 dB on SFX
    ASSERT_TRUE(mixer.SetFloat("hitsVol", -6.0206f));
    ASSERT_TRUE(mixer.SetFloat("masterVol", -20.0f));
    // 0.1 for Master times 0.5 for SFX times 0.5 for Hits.
    EXPECT_NEAR(mixer.GroupGain("Hits"), 0.025f, 1e-5f);
    EXPECT_NEAR(mixer.GroupGain("SFX"), 0.05f, 1e-5f);
    EXPECT_NEAR(mixer.GroupGain("Music"), 0.1f, 1e-5f);

    // Silence anywhere up the tree silences everything below it, and only that.
    ASSERT_TRUE(mixer.SetFloat("sfxVol", -80.0f));
    EXPECT_EQ(mixer.GroupGain("Hits"), 0.0f);
    EXPECT_NEAR(mixer.GroupGain("Music"), 0.1f, 1e-5f);

    // Dropping the set values returns to the authored volumes, so Hits is back at 0.5 and not at
    // 1.
    mixer.ClearFloats();
    EXPECT_NEAR(mixer.GroupGain("Hits"), 0.5f, 1e-4f);
}

TEST(AudioMixerTest, ParametersSetOnlyKnownNamesWithinRange) {
    AudioMixer mixer = ThreeLevels();
    // A value no parameter has, to show that a failed GetFloat leaves its output alone.
    float value = 123.0f;
    EXPECT_FALSE(mixer.SetFloat("musicVol", -80.0f));  // Music has no exposed parameter here
    EXPECT_FALSE(mixer.GetFloat("musicVol", value));
    EXPECT_EQ(value, 123.0f);
    // NaN is refused outright, and the authored volume is still what GetFloat returns.
    EXPECT_FALSE(mixer.SetFloat("sfxVol", std::nanf("")));
    ASSERT_TRUE(mixer.GetFloat("sfxVol", value));
    EXPECT_NEAR(value, -6.0206f, 1e-4f);

    // Out of range is not a failure: SetFloat returns true and stores the nearest limit, -80 or
    // 20.
    ASSERT_TRUE(mixer.SetFloat("sfxVol", -300.0f));
    ASSERT_TRUE(mixer.GetFloat("sfxVol", value));
    EXPECT_EQ(value, -80.0f);
    ASSERT_TRUE(mixer.SetFloat("sfxVol", 50.0f));
    ASSERT_TRUE(mixer.GetFloat("sfxVol", value));
    EXPECT_EQ(value, 20.0f);
}

TEST(AudioMixerTest, UnknownOrEmptyGroupPlaysThroughTheFirstGroup) {
    LogCapture log;
    AudioMixer mixer = ThreeLevels();
    // Moves the first group away from unity, so that 0.1 shows the sound really goes through
    // Master.
    mixer.SetFloat("masterVol", -20.0f);
    EXPECT_NEAR(mixer.GroupGain(""), 0.1f, 1e-5f);
    EXPECT_NEAR(mixer.GroupGain("Nope"), 0.1f, 1e-5f);
    EXPECT_NEAR(mixer.GroupGain("Nope"), 0.1f, 1e-5f);
    // Once per group, not once per sound played.
    EXPECT_EQ(log.Count("audio mixer group \"Nope\" does not exist"), 1);
    // The one warning is the one for "Nope", so an empty group name falls back without a word.
    EXPECT_EQ(log.Count("warning: "), 1);
}

TEST(AudioMixerTest, MainMixerHasTheGameGroupsAndMuteSwitchesAtUnity) {
    AudioMixer::ResetMain();
    AudioMixer& mixer = AudioMixer::Main();
    for (const char* group : {"Master", "Music", "SFX"}) {
        EXPECT_TRUE(mixer.HasGroup(group)) << group;
        EXPECT_EQ(mixer.GroupGain(group), 1.0f) << group;
    }
    float value = -1.0f;
    EXPECT_TRUE(mixer.GetFloat("musicVol", value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(mixer.GetFloat("sfxVol", value));
    EXPECT_EQ(value, 0.0f);

    // The mute switches: -80 silences only their own group, 0 brings it back.
    ASSERT_TRUE(mixer.SetFloat("sfxVol", -80.0f));
    EXPECT_EQ(mixer.GroupGain("SFX"), 0.0f);
    EXPECT_EQ(mixer.GroupGain("Music"), 1.0f);
    ASSERT_TRUE(mixer.SetFloat("sfxVol", 0.0f));
    EXPECT_EQ(mixer.GroupGain("SFX"), 1.0f);
    ASSERT_TRUE(mixer.SetFloat("musicVol", -80.0f));
    EXPECT_EQ(mixer.GroupGain("Music"), 0.0f);
    EXPECT_EQ(mixer.GroupGain("SFX"), 1.0f);
    AudioMixer::ResetMain();
}

TEST(AudioMixerTest, BrokenMixersNameTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    for (Case c :
         {Case{R"({"groups": []})", "groups: expected a list"},
          Case{R"({"groups": [{"name": "A"}, {"name": "A"}]})", "groups[1].name: a second group named \"A\""},
          Case{R"({"groups": [{"name": "A", "parent": "B"}]})", "groups[0].parent: no group named \"B\""},
          Case{R"({"groups": [{"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})",
               "the parents form a loop"},
          Case{R"({"groups": [{"name": "A", "volume": "loud"}]})", "groups[0].volume: expected decibels"},
          Case{R"({"groups": [{"name": "A"}], "exposedParameters": [{"name": "v", "group": "C"}]})",
               "exposedParameters[0].group: no group named \"C\""}}) {
        try {
            AudioMixer::FromJson(nlohmann::json::parse(c.json), "Sounds/Mixer.json");
            // Records the failure and lets the loop go on to the remaining cases, where FAIL would
            // leave the test.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const LoadError& e) {
            std::string message = e.what();
            // rfind from position 0 can match only at the start, so the message must begin with
            // the file's name.
            EXPECT_EQ(message.rfind("Sounds/Mixer.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

}  // namespace
