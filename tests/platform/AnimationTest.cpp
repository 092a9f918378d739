/*
 * Checks that an Animator plays clips onto the child objects of a figure, and that AnimationClip
 * reads, writes and rejects JSON as it should. The fixture writes clips and a racer template into
 * a temporary folder that serves as the resource root, then instantiates the racer and lets the
 * engine run frame by frame. Results are read back from the figure's Transforms, not from the
 * animator alone. The first frame after a state starts shows clip time 0, so N frames at 60 a
 * second show (N - 1) / 60 s: 16 frames mean 0.25 s and 31 mean 0.5 s. The last test leaves the
 * fixture aside and plays the shipped clips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/RegisterAnimationTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"

namespace {

// Lift: Body rises linearly from 0 to 1 over 1 s, so its height reads as the clip time.
// Swing: the nested arm swings 0 -> 60 -> 0 degrees about x every second.
constexpr const char* kLift = R"({"duration": 1, "tracks": [
    {"path": "Body", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]})";
constexpr const char* kSwing = R"({"duration": 1, "loop": true, "tracks": [
    {"path": "Body/ArmL", "property": "localRotation", "keys": [[0, [0, 0, 0]], [0.5, [60, 0, 0]], [1, [0, 0, 0]]]}]})";

// Euler angles read back in [0, 360); tests compare them in (-180, 180].
float Signed(float degrees) {
    // An angle of 340 becomes -20, so a swing to either side of zero can be compared with a plain
    // less or greater. 180 itself stays as it is.
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnimationTypes();
        // The clip cache is static and outlives a test, while each test has its own folder. A clip
        // loaded earlier under the same name must not be served again.
        AnimationClip::ClearCache();
        files.Write("Animations/Lift.json", kLift);
        files.Write("Animations/Swing.json", kSwing);
    }

    // A racer with a figure whose animator has the given fields; returns the figure.
    GameObject* Figure(const std::string& animatorFields) {
        // The fields are pasted into the JSON as they are, so the argument has to be a complete
        // object with its braces. The poses written here are the authored ones the tests count
        // from: Body at height 0.9, ArmL turned 10 degrees about z, Head at 1.5.
        files.Write("Racers/Test.json", R"({"name": "Racer", "children": [
            {"name": "Figure", "components": [{"type": "Animator", "fields": )" +
                                            animatorFields + R"(}],
             "children": [
                {"name": "Body", "position": [0, 0.9, 0], "children": [{"name": "ArmL", "rotation": [0, 0, 10]}]},
                {"name": "Head", "position": [0, 1.5, 0]}]}]})");
        // Every call overwrites the same template file, so without this a second call in one test
        // could get the racer with the earlier animator fields.
        Resources::ClearCache();
        GameObject* racer = Instantiate(Resources::LoadTemplate("Racers/Test"));
        // The figure is a child of the racer, which is why messages call it "Racer/Figure" and why
        // tests use its parent to clone or destroy the whole racer.
        return racer->Find("Figure");
    }
    static Animator& AnimatorOf(GameObject* figure) { return Require(figure->GetComponent<Animator>()); }
    static float Height(GameObject* figure) { return figure->Find("Body")->transform().localPosition().y; }
    static float ArmAngle(GameObject* figure) {
        return Signed(figure->Find("Body/ArmL")->transform().localEulerAngles().x);
    }

    // The order of these members matters. The root needs the folder's path, so the folder is made
    // first; destruction runs the other way round, so the engine goes before the root and the
    // folder goes last.
    TempFolder files;
    ResourceRoot root{files.path()};
    TestEngine test;
};

// Clips are named by their path under the resource root, without the .json ending.
constexpr const char* kBothStates = R"({"defaultState": "Swing", "states": [
    {"name": "Swing", "clip": "Animations/Swing"}, {"name": "Lift", "clip": "Animations/Lift"}]})";

TEST_F(AnimationTest, LoopingStateWrapsAndANonLoopingOneHoldsItsLastFrame) {
    GameObject* figure = Figure(kBothStates);
    Animator& animator = AnimatorOf(figure);
    EXPECT_EQ(animator.currentState(), "Swing") << "the default state plays from the start";
    // Starting the default state does not count as a play; only the call to Play further down
    // raises the count to 1.
    EXPECT_EQ(animator.playCount(), 0);

    test.Frame();
    EXPECT_NEAR(ArmAngle(figure), 0.0f, 1e-3f) << "the first frame shows the clip's start";
    // 15 frames after the start the clip is at 0.25 s, halfway up to the 60 degrees it reaches at
    // 0.5 s.
    test.Frames(15);
    EXPECT_NEAR(ArmAngle(figure), 30.0f, 1e-2f);
    test.Frames(60);
    EXPECT_NEAR(ArmAngle(figure), 30.0f, 1e-2f) << "a second later the loop is at the same place";
    // The normalized time of a looping state is not wrapped: 75 frames of a one second clip make
    // 1.25, the whole part being the finished rounds.
    EXPECT_NEAR(animator.normalizedTime(), 1.25f, 1e-4f);
    EXPECT_TRUE(animator.isPlaying());

    animator.Play("Lift");
    EXPECT_EQ(animator.currentState(), "Lift");
    EXPECT_EQ(animator.playCount(), 1);
    test.Frame();
    EXPECT_NEAR(Height(figure), 0.0f, 1e-5f);
    EXPECT_NEAR(figure->Find("Body/ArmL")->transform().localEulerAngles().z, 10.0f, 1e-3f)
        << "the arm the new state leaves alone is back in its authored pose";
    EXPECT_NEAR(ArmAngle(figure), 0.0f, 1e-3f);
    test.Frames(30);
    EXPECT_NEAR(Height(figure), 0.5f, 1e-4f);
    EXPECT_TRUE(animator.isPlaying());

    // This runs far past the end of the one second clip. The height and the normalized time both
    // stop at 1, and the state stays current although it no longer plays.
    test.RunFor(2.0);
    EXPECT_FLOAT_EQ(Height(figure), 1.0f);
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 1.0f);
    EXPECT_EQ(animator.currentState(), "Lift");

    animator.Play("Lift");
    test.Frame();
    EXPECT_NEAR(Height(figure), 0.0f, 1e-5f) << "playing the same state again starts it over";
    EXPECT_TRUE(animator.isPlaying());
}

TEST_F(AnimationTest, UnknownStateWarnsWithTheObjectAndTheStateAndTheCurrentOneGoesOn) {
    GameObject* figure = Figure(kBothStates);
    Animator& animator = AnimatorOf(figure);
    // The swing is at 0.25 s when the wrong name comes in, so a restart would be visible later.
    test.Frames(16);
    animator.Play("Dnce");
    EXPECT_TRUE(test.log().Contains("warning: Animator \"Racer/Figure\" has no state \"Dnce\""));
    EXPECT_EQ(animator.currentState(), "Swing");
    EXPECT_EQ(animator.playCount(), 0);
    test.Frames(15);
    // 15 frames more bring the swing to its peak at 0.5 s. Had the failed Play started it over, it
    // would be at 14 / 60 s here and show 28 degrees.
    EXPECT_NEAR(ArmAngle(figure), 60.0f, 0.05f) << "the swing was not restarted";
}

TEST_F(AnimationTest, TracksReachNestedChildrenAndAMissingChildWarnsOnceWhileTheOthersPlay) {
    // The clip stands inside the template instead of in a file of its own. Two of its tracks point
    // to the missing Tail, so the warning has to be counted per path and not per track.
    GameObject* figure =
        Figure(R"({"defaultState": "Wave", "states": [{"name": "Wave", "clip": {"duration": 1, "tracks": [
        {"path": "Tail", "property": "localScale", "keys": [[0, 1], [1, 2]]},
        {"path": "Tail", "property": "localPosition", "keys": [[0, [0, 0, 0]]]},
        {"path": "Head", "property": "localScale", "keys": [[0, 1], [1, 3]]},
        {"path": "Body/ArmL", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 0, 1]]]},
        {"path": "", "property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}]}}]})");
    Animator& animator = AnimatorOf(figure);
    // Halfway through the clip the tracks that do find their object are halfway too: scale 2
    // between 1 and 3, position 0.5, and 45 of 90 degrees.
    test.Frames(31);
    EXPECT_NEAR(figure->Find("Head")->transform().localScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(figure->Find("Body/ArmL")->transform().localPosition().z, 0.5f, 1e-4f);
    EXPECT_NEAR(figure->transform().localEulerAngles().y, 45.0f, 1e-2f)
        << "an empty path is the animated object";
    // Replaying the state that is already current must not look up the paths again, or the warning
    // would be logged a second time.
    animator.Play("Wave");
    test.Frames(30);
    EXPECT_EQ(test.log().Count("no child \"Tail\""), 1)
        << "one warning per missing path, resolved once per state change, not per frame or replay";
    EXPECT_TRUE(test.log().Contains("warning: Animator \"Racer/Figure\", state \"Wave\": no child \"Tail\""));
}

TEST_F(AnimationTest, RelativeClipsOffsetTheAuthoredPose) {
    GameObject* figure = Figure(
        R"({"defaultState": "Nudge", "states": [{"name": "Nudge", "clip": {"duration": 1, "relative": true,
        "tracks": [{"path": "Body", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]},
                   {"path": "Body/ArmL", "property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 20]]]},
                   {"path": "Head", "property": "localScale", "keys": [[0, 1], [1, 3]]}]}}]})");
    test.Frames(31);
    EXPECT_NEAR(Height(figure), 0.9f + 0.5f, 1e-4f);
    EXPECT_NEAR(figure->Find("Body/ArmL")->transform().localEulerAngles().z, 10.0f + 10.0f, 1e-3f);
    // A relative scale is a factor on the authored one. Halfway the key is 2, which on an authored
    // scale of 1 gives 2; adding it would give 3.
    EXPECT_NEAR(figure->Find("Head")->transform().localScale().y, 2.0f, 1e-4f);
    // The clip is now past its end and holds its last key, 0.9 + 1. If each frame added the offset
    // to the pose the frame before had left, the height would keep growing.
    test.RunFor(1.0);
    EXPECT_NEAR(Height(figure), 1.9f, 1e-4f)
        << "offsets stay offsets from the authored pose, frame after frame";
}

// One row of the speed table. Lift rises by 1 in a second, so the height can stand in for the clip
// time.
struct SpeedCase {
    float stateSpeed;
    float animatorSpeed;
    AnimatorUpdateMode mode;
    float timeScale;
    float expectedHeight;  // the clip time after a quarter second of real time
};

class AnimatorSpeedTest : public AnimationTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(AnimatorSpeedTest, ClipTimeFollowsSpeedsAndClock) {
    const SpeedCase& c = GetParam();
    // The update mode is written as the number of its enum value, the form in which the template's
    // field takes it.
    GameObject* figure = Figure(R"({"updateMode": )" + std::to_string(static_cast<int>(c.mode)) +
                                R"(, "speed": )" + std::to_string(c.animatorSpeed) +
                                R"(, "states": [{"name": "Lift", "clip": "Animations/Lift", "speed": )" +
                                std::to_string(c.stateSpeed) + "}]}");
    Time::SetTimeScale(c.timeScale);
    AnimatorOf(figure).Play("Lift");
    // 16 frames are a quarter second of real time, because the first one shows the start.
    test.Frames(16);
    EXPECT_NEAR(Height(figure), c.expectedHeight, 1e-4f);
}

// The clip time is the real time multiplied by both speeds and, in Normal mode, by the time scale:
// 0.25 * 2 * 0.5 = 0.25 in the third case. A negative speed starts at the clip's end and runs
// back, 1 - 0.25 = 0.75. With the time scale at 0, Normal stands at the start while UnscaledTime
// goes on to 0.25.
INSTANTIATE_TEST_SUITE_P(Cases, AnimatorSpeedTest,
                         ::testing::Values(SpeedCase{1, 1, AnimatorUpdateMode::Normal, 1, 0.25f},
                                           SpeedCase{2, 1, AnimatorUpdateMode::Normal, 1, 0.5f},
                                           SpeedCase{2, 0.5f, AnimatorUpdateMode::Normal, 1, 0.25f},
                                           SpeedCase{-1, 1, AnimatorUpdateMode::Normal, 1, 0.75f},
                                           SpeedCase{1, 1, AnimatorUpdateMode::Normal, 0.5f, 0.125f},
                                           SpeedCase{1, 1, AnimatorUpdateMode::Normal, 0, 0},
                                           SpeedCase{1, 1, AnimatorUpdateMode::UnscaledTime, 0, 0.25f}));

TEST_F(AnimationTest, DisabledAnimatorOrInactiveObjectStandsStillAndResumes) {
    for (bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "object deactivated" : "animator disabled");
        GameObject* figure =
            Figure(R"({"defaultState": "Lift", "states": [{"name": "Lift", "clip": "Animations/Lift"}]})");
        Animator& animator = AnimatorOf(figure);
        // 13 frames put the clip at 12 / 60 = 0.2 s.
        test.Frames(13);
        EXPECT_NEAR(Height(figure), 0.2f, 1e-4f);
        if (deactivate)
            figure->SetActive(false);
        else
            animator.SetEnabled(false);
        // A height the clip never reaches. If the animator still wrote its pose while off, the 5
        // would be gone after the next frame.
        figure->Find("Body")->transform().SetLocalPosition(glm::vec3(0, 5, 0));
        test.Frames(30);
        EXPECT_FLOAT_EQ(Height(figure), 5.0f) << "nothing samples while off";
        if (deactivate)
            figure->SetActive(true);
        else
            animator.SetEnabled(true);
        // The half second spent off does not count: one frame after being switched on the clip is
        // at 0.2 + 1 / 60, not near 0.7.
        test.Frame();
        EXPECT_NEAR(Height(figure), 0.2f + 1.0f / 60.0f, 1e-4f) << "the clip goes on from where it stopped";
        // The next round builds a new racer under the same names, so the whole old one is removed,
        // not just its figure.
        Destroy(figure->parent());
        test.Frame();
    }
}

TEST_F(AnimationTest, LinearAndSmoothKeysAndExplicitTangents) {
    // Three tracks for the three ways to get from key to key: A has the default, straight lines; B
    // is smooth with tangents worked out from its keys; C gives the tangent at its start itself
    // and leaves the other end to the clip.
    AnimationClip clip = AnimationClip::FromJson(nlohmann::json::parse(R"({"tracks": [
        {"path": "A", "property": "localPosition", "keys": [[0, [0, 0, 0]], [0.5, [1, 2, 0]], [1, [0, 0, 0]]]},
        {"path": "B", "property": "localPosition", "interpolation": "smooth", "keys": [[0, [0, 0, 0]], [0.5, [1, 0, 0]], [1, [0, 0, 0]]]},
        {"path": "C", "property": "localPosition", "interpolation": "smooth", "keys": [
            {"time": 0, "value": [0, 0, 0], "outTangent": [4, 0, 0]}, [1, [0, 0, 0]]]}]})"),
                                                 "test");
    EXPECT_FLOAT_EQ(clip.duration, 1.0f) << "the duration defaults to the last key";
    EXPECT_FALSE(clip.loop);
    // 0.125 is a quarter of the way to the key at 0.5, so x is 0.25. At 0.75 the way back is half
    // done and y has dropped from 2 to 1.
    EXPECT_NEAR(clip.tracks[0].Evaluate(0.125f).x, 0.25f, 1e-5f);
    EXPECT_NEAR(clip.tracks[0].Evaluate(0.75f).y, 1.0f, 1e-5f);
    // Smooth: flat at the ends and at the symmetric peak, an ease between them.
    EXPECT_NEAR(clip.tracks[1].Evaluate(0.125f).x, 0.15625f, 1e-5f);
    EXPECT_NEAR(clip.tracks[1].Evaluate(0.5f).x, 1.0f, 1e-5f);
    // Hermite with a start slope of 4 and a flat end: h10 = s(1-s)^2 at s = 0.5.
    EXPECT_NEAR(clip.tracks[2].Evaluate(0.5f).x, 4.0f * 0.125f, 1e-5f);

    // Writing a clip out and reading it back must lose nothing, so the values are compared
    // exactly. The times lie on both sides of the key at 0.5, which covers both segments of the
    // first two tracks.
    AnimationClip again = AnimationClip::FromJson(clip.ToJson(), "again");
    for (float t : {0.1f, 0.3f, 0.6f, 0.9f})
        for (size_t i = 0; i < clip.tracks.size(); ++i)
            EXPECT_EQ(again.tracks[i].Evaluate(t), clip.tracks[i].Evaluate(t));
}

TEST_F(AnimationTest, BrokenClipsNameTheFileAndTheField) {
    // The expected text has to occur somewhere in the message; what stands before or after it is
    // free.
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each message leads to the faulty spot by field and index, counted from 0. Misspelled fields
    // such as "lopp" and "valeu" are errors too, so a setting cannot get lost unnoticed. The last
    // case is JSON that breaks off in the middle.
    const Case cases[] = {
        {R"({"tracks": [{"path": "A", "property": "localRot", "keys": [[0, [0, 0, 0]]]}]})",
         "Bad.json: tracks[0].property: expected localPosition, localRotation or localScale, found "
         "\"localRot\""},
        {R"({"tracks": [{"path": "A", "property": "localScale", "keys": [[0.5, 1], [0.2, 2]]}]})",
         "Bad.json: tracks[0].keys[1].time: is earlier than the key before it"},
        {R"({"duration": 1, "tracks": [{"path": "A", "property": "localScale", "keys": [[0, 1], [1.5, 2]]}]})",
         "Bad.json: tracks[0].keys[1].time: lies after the clip's duration"},
        {R"({"lopp": true, "tracks": []})", "Bad.json: lopp: no such field"},
        {R"({"duration": 1, "tracks": [{"path": "A", "property": "localPosition", "keys": [[0, [0, 0]]]}]})",
         "Bad.json: tracks[0].keys[0].value: expected [x, y, z], found [0,0]"},
        {R"({"duration": 1, "tracks": [{"path": "A", "property": "localPosition", "keys": [{"time": 0, "valeu": [0, 0, 0]}]}]})",
         "Bad.json: tracks[0].keys[0].valeu: no such field"},
        {R"({"duration": 0, "tracks": []})", "Bad.json: duration: must be greater than 0"},
        {R"({"tracks": [{"path": "A", "property": "localScale", "keys": [[0, 1], [1, 2]]},
                        {"path": "A", "property": "localScale", "keys": [[0, 1]]}]})",
         "Bad.json: tracks[1]: a second track for \"A\" localScale"},
        {R"({"tracks": [)", "Bad.json: broken JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        files.Write("Animations/Bad.json", c.json);
        // All cases use the same file name, so the cache is emptied after each write to make Load
        // read the new text.
        AnimationClip::ClearCache();
        try {
            AnimationClip::Load("Animations/Bad");
            // Reached when Load did not throw, which would otherwise let the case pass without a
            // check.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }

    // Through a template the message also names the template, the object and the field.
    files.Write("Animations/Bad.json", R"({"tracks": 3})");
    AnimationClip::ClearCache();
    // The same field is filled in two ways: with the name of a broken file, where the inner quotes
    // make it a JSON string, and with a broken clip written in place.
    for (const char* clip :
         {R"("Animations/Bad")", R"({"tracks": [{"path": "A", "property": "localScale", "keys": []}]})"}) {
        SCOPED_TRACE(clip);
        try {
            Figure(std::string(R"({"states": [{"name": "Idle", "clip": )") + clip + "}]}");
            ADD_FAILURE() << "instantiated";
        } catch (const LoadError& e) {
            std::string message = e.what();
            // Both ways must lead to the same place in the template. What follows differs: the
            // file's name and field for the first, the path inside the inline clip for the second.
            EXPECT_NE(message.find("Test.json: object \"Racer/Figure\": Animator.states[0].clip"),
                      std::string::npos)
                << message;
            EXPECT_TRUE(message.find("Bad.json: tracks: expected a list of tracks") != std::string::npos ||
                        message.find("clip.tracks[0].keys: expected a list of at least one key") !=
                            std::string::npos)
                << message;
        }
    }
}

TEST_F(AnimationTest, ClonedAnimatorPlaysTheSameInlineAndFileClips) {
    GameObject* figure = Figure(R"({"defaultState": "Swing", "states": [
        {"name": "Swing", "clip": "Animations/Swing", "loop": false},
        {"name": "Up", "clip": {"duration": 2, "tracks": [{"path": "Head", "property": "localPosition",
                                "keys": [[0, [0, 0, 0]], [2, [0, 4, 0]]]}]}}]})");
    // This clones the living racer, not the template, so the animator's fields have to be copied
    // from one component to the other.
    GameObject* copy = Instantiate(figure->parent());
    GameObject* copyFigure = copy->Find("Figure");
    Animator& animator = AnimatorOf(copyFigure);
    ASSERT_EQ(animator.states.size(), 2u);
    EXPECT_EQ(animator.states[0].clip, AnimatorOf(figure).states[0].clip)
        << "a clip file is shared, not copied";
    // The override has three settings: true, false, or not set. A copy must keep "not set" apart
    // from false.
    EXPECT_EQ(animator.states[0].loop, std::optional<bool>(false));
    EXPECT_FALSE(animator.states[1].loop.has_value());

    // The Swing file itself loops. If the override were lost, 1.5 s would show the arm near its
    // peak of 60 degrees instead of back at 0.
    test.RunFor(1.5);
    EXPECT_NEAR(ArmAngle(copyFigure), 0.0f, 1e-3f) << "the loop override holds the swing at its end";
    EXPECT_FALSE(animator.isPlaying());
    animator.Play("Up");
    // 0.5 s into a clip of 2 s is a quarter of the way to 4, so the head is at 1.
    test.Frames(31);
    EXPECT_NEAR(copyFigure->Find("Head")->transform().localPosition().y, 1.0f, 1e-4f);
}

// The racers' clips as shipped: they load, only name the figure's six parts, and move them.
TEST(AnimationContentTest, RacerClipsLoadAndAnimateTheFigure) {
    TestEngine test;
    ResourceRoot root{std::filesystem::path(SIDELANE_SOURCE_DIR) / "Resources"};
    RegisterAnimationTypes();
    // Empties the clips that earlier tests may have loaded from their temporary folders, as this
    // test reads from the project's own Resources folder.
    AnimationClip::ClearCache();
    const std::vector<std::string> parts = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};
    GameObject* figure = test.scene().CreateObject("Figure");
    // The figure is put together by hand from bare objects with the names that the clips' tracks
    // may use, all directly beneath it.
    for (const std::string& part : parts) test.scene().CreateObject(part, figure);
    Animator* animator = figure->AddComponent<Animator>();
    for (const char* name : {"Idle", "Ready", "Run", "Dance"}) {
        SCOPED_TRACE(name);
        AnimationClipRef clip = AnimationClip::Load(std::string("Animations/") + name);
        EXPECT_FALSE(clip->tracks.empty());
        for (const AnimationTrack& track : clip->tracks)
            EXPECT_NE(std::find(parts.begin(), parts.end(), track.path), parts.end()) << track.path;
        // Speed 1 and no loop override, so the clips play just as their files say.
        animator->states.push_back({name, clip, 1.0f, std::nullopt});
    }
    EXPECT_FALSE(AnimationClip::Load("Animations/Ready")->loop) << "the start pose holds";
    for (const char* name : {"Idle", "Run", "Dance"})
        EXPECT_TRUE(AnimationClip::Load(std::string("Animations/") + name)->loop);

    animator->Play("Run");
    // Four frames are 0.05 s into the run, early enough to see the legs in their starting
    // positions. A negative angle about x is a swing forward.
    test.Frames(4);
    float left = Signed(figure->Find("LegL")->transform().localEulerAngles().x);
    float right = Signed(figure->Find("LegR")->transform().localEulerAngles().x);
    EXPECT_LT(left, -20.0f) << "the left leg starts forward";
    EXPECT_GT(right, 20.0f) << "the right one back";
    // The other clips are played for a while too, because a path without a child is reported when
    // a state plays, not when its clip is loaded.
    for (const char* name : {"Idle", "Ready", "Dance"}) {
        animator->Play(name);
        test.Frames(20);
    }
    EXPECT_FALSE(test.log().Contains("warning"));
}

}  // namespace
