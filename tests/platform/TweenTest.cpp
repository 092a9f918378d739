/*
 * Plays tweens on a real Engine, frame by frame, and checks the values, callbacks and log lines
 * that result. The fixture holds the engine, a target object and one float; FloatTo starts a tween
 * on a float, Frames or FramesUntilComplete plays it, and the Tween handle tells how it stands.
 * Starting a tween writes nothing yet, so a test has to run frames, or end the tween by hand,
 * before it looks at a result. Where a table of cases shares the fixture's float, each pass sets
 * it back first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"

namespace {

// Sixty of these make one second, so frame counts in the tests read as sixtieths: Frames(30) is
// half a second.
constexpr double kFrame = 1.0 / 60.0;

// Runs a callback in every physics step, before the step's tweens.
struct StepProbe : Component {
    std::function<void()> onStep;
    void FixedUpdate() override {
        // The component is added before its callback is set, and calling an empty std::function
        // would throw.
        if (onStep) onStep();
    }
};

class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    // Initialised from engine, so it must stay declared after it.
    GameObject* box = engine.scene().CreateObject("Box");
    float value = 0.0f;

    TweenManager& tweens() { return engine.tweens(); }

    // The getter and setter hold the address of slot, not its value, so slot must outlive every
    // frame in which the tween can still run.
    Tween FloatTo(GameObject& target, float& slot, float end, float duration) {
        float* out = &slot;
        return tweens().To(
            target, [out] { return *out; }, [out](const float& v) { *out = v; }, end, duration);
    }
    Tween FloatTo(float end, float duration) { return FloatTo(*box, value, end, duration); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(kFrame);
    }
    // Frames run until the tween is complete; limit + 1 when it never completes.
    int FramesUntilComplete(const Tween& tween, int limit, double frameLength = kFrame) {
        for (int frame = 1; frame <= limit; ++frame) {
            // The check comes after the frame, so the smallest answer is 1, even for a tween that
            // was complete on entry.
            engine.Frame(frameLength);
            if (tween.isComplete()) return frame;
        }
        return limit + 1;
    }
};

// A quaternion and its negative describe the same rotation, hence the absolute value. The dot
// product is the cosine of half the angle between the two, so this tolerance lets through about
// half a degree.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheTweenLandsExactlyOnItsEnd) {
    value = 2.0f;
    Tween tween = FloatTo(12.0f, 1.0f);
    EXPECT_TRUE(tween.isActive());
    EXPECT_EQ(tweens().activeCount(), 1);

    // Half-way, OutQuad gives 1 - (1 - 0.5)^2 = 0.75, so the value should be 2 + 10 * 0.75 = 9.5.
    Frames(30);
    EXPECT_NEAR(value, 2.0f + 10.0f * 0.75f, 1e-3f);
    EXPECT_NEAR(tween.elapsed(), 0.5f, 1e-4f);
    EXPECT_TRUE(tween.isActive());

    Frames(30);
    // Compared exactly: the last update must give the end value itself, not a sum that comes close
    // to it.
    EXPECT_EQ(value, 12.0f);
    EXPECT_TRUE(tween.isComplete());
    EXPECT_FALSE(tween.isActive());
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEndsUnlessFromGivesIt) {
    Tween read = FloatTo(10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    float other = 100.0f;
    Tween given = FloatTo(*box, other, 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).From(0.0f);

    Frames(15);
    value = 4.0f;  // moved by the game during the delay
    Frames(15);
    // Thirty frames use up the delay and no more, so the tween stands at its start: the 4 set
    // during the delay, or the 0 given by From in place of 100.
    EXPECT_NEAR(value, 4.0f, 1e-4f);
    EXPECT_NEAR(other, 0.0f, 1e-4f);
    // The elapsed time leaves the delay out.
    EXPECT_NEAR(read.elapsed(), 0.0f, 1e-4f);

    Frames(30);
    // Half of the way from 4 to 10 is 7, and half of the way from 0 to 10 is 5.
    EXPECT_NEAR(value, 7.0f, 1e-3f);
    EXPECT_NEAR(other, 5.0f, 1e-3f);
    EXPECT_EQ(FramesUntilComplete(read, 100), 30);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(other, 10.0f);
}

TEST_F(TweenTest, UpdateModeDecidesWhichClockDrivesTheTween) {
    struct Case {
        TweenUpdate update;
        float timeScale;
        int frames;  // to complete a 1 s tween at `fps` frames per real second; 0 = never
        int fps = 60;
    };
    // Normal follows the time scale: at 0.5 a frame is worth 1/120 s, so one second takes 120
    // frames, and at 0 it never passes. RealTime takes 60 frames whatever the scale.
    const Case cases[] = {
        {TweenUpdate::Normal, 1.0f, 60},
        {TweenUpdate::Normal, 0.5f, 120},
        {TweenUpdate::Normal, 0.0f, 0},
        {TweenUpdate::RealTime, 0.5f, 60},
        {TweenUpdate::RealTime, 0.0f, 60},
        {TweenUpdate::RealTime, 2.0f, 60},
        {TweenUpdate::Normal, 1.0f, 50, 50},
        {TweenUpdate::RealTime, 1.0f, 50, 50},  // 1/50 rounds down as a float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "update " << static_cast<int>(c.update) << " scale "
                                          << c.timeScale << " fps " << c.fps);
        Time::SetTimeScale(c.timeScale);
        value = 0.0f;
        Tween tween = FloatTo(1.0f, 1.0f).SetUpdate(c.update);
        // The limit lies well above the slowest case of 120 frames, so an answer of 301 can only
        // mean that the tween did not complete.
        const int frames = FramesUntilComplete(tween, 300, 1.0 / c.fps);
        if (c.frames == 0) {
            EXPECT_EQ(frames, 301);
            EXPECT_EQ(value, 0.0f);
            // The frozen tween is still active and would go on writing to value in the next pass,
            // once time moves again.
            tween.Kill();
        } else {
            EXPECT_EQ(frames, c.frames);
            EXPECT_EQ(value, 1.0f);
        }
    }
}

TEST_F(TweenTest, PhysicsTweensMoveOncePerPhysicsStep) {
    auto* probe = box->AddComponent<StepProbe>();
    std::vector<std::pair<long, float>> seen;  // steps run so far, value at the start of the next
    // The probe runs ahead of the step's tweens, so each pair holds the value left by the steps
    // already counted. After 75 of 150 steps that is 0.5.
    probe->onStep = [&] { seen.emplace_back(engine.physicsStepCount(), value); };
    Tween tween = FloatTo(1.0f, 1.0f).SetUpdate(TweenUpdate::Physics).SetEase(Ease::Linear);

    // The frame pass leaves it alone.
    tweens().UpdateFrame(0.5f, 0.5f);
    // The half second passed in directly would have brought the value to 0.5 if the frame pass
    // drove this tween.
    EXPECT_EQ(value, 0.0f);

    Frames(30);
    // Half a second holds 75 steps of 1/150 s; asking for 70 leaves room for how steps fall into
    // frames.
    ASSERT_GE(seen.size(), 70u);
    for (const auto& [steps, seenValue] : seen)
        ASSERT_NEAR(seenValue, static_cast<float>(steps) / 150.0f, 1e-4f) << "after " << steps << " steps";

    while (engine.physicsStepCount() < 150) engine.Frame(kFrame);
    EXPECT_TRUE(tween.isComplete());
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, OnCompleteRunsOnceHoweverTheTweenEnds) {
    struct Case {
        const char* name;
        std::function<void(Tween&)> end;
        int calls;
        // Plain Kill leaves 0, because no frame has run by then and it does not jump to the end.
        float value;
    };
    const Case cases[] = {
        {"plays out", [this](Tween&) { Frames(120); }, 1, 5.0f},
        {"Complete", [](Tween& t) { t.Complete(); }, 1, 5.0f},
        {"Kill(true)", [](Tween& t) { t.Kill(true); }, 1, 5.0f},
        {"Kill", [](Tween& t) { t.Kill(); }, 0, 0.0f},
        {"Complete while delaying", [](Tween& t) { t.SetDelay(10.0f).Complete(); }, 1, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0.0f;
        int first = 0;
        int second = 0;
        // Two callbacks are added to show that the second joins the first instead of replacing it.
        Tween tween = FloatTo(5.0f, 1.0f).OnComplete([&] { ++first; }).OnComplete([&] { ++second; });
        c.end(tween);
        // Ending the tween again in both ways, then running frames, must add no call. In the Kill
        // case it also shows that a killed tween can't be completed afterwards.
        tween.Complete();
        tween.Kill(true);
        Frames(5);
        EXPECT_EQ(first, c.calls);
        EXPECT_EQ(second, c.calls);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(tween.isComplete(), c.calls == 1);
        EXPECT_FALSE(tween.isActive());
    }
}

TEST_F(TweenTest, LoopsRestartOrYoyo) {
    Tween yoyo = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    float restart = 0.0f;
    Tween again = FloatTo(*box, restart, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3);
    float forever = 0.0f;
    Tween endless = FloatTo(*box, forever, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);

    Frames(75);  // 1.25 s
    // A quarter into the second loop, a yoyo is on its way back at 1 - 0.25 = 0.75, while a
    // restarting tween has begun again and stands at 0.25.
    EXPECT_NEAR(value, 0.75f, 1e-3f);
    EXPECT_NEAR(restart, 0.25f, 1e-3f);
    EXPECT_NEAR(forever, 0.75f, 1e-3f);

    Frames(45);  // 2 s
    EXPECT_TRUE(yoyo.isComplete());
    // Two yoyo loops go out and back, so the tween completes at its start value and not at 1.
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(again.isComplete());

    Frames(60);  // 3 s
    EXPECT_TRUE(again.isComplete());
    EXPECT_EQ(restart, 1.0f);

    // With the 180 frames before, this makes 1410, or 23.5 s. Loop 23, counted from 0, is odd and
    // half done.
    Frames(30 + 60 * 20);  // 23.5 s: an odd loop, running back
    EXPECT_TRUE(endless.isActive());
    EXPECT_NEAR(forever, 0.5f, 1e-3f);
    // At 0.5 both directions look alike; the fall to 0.25 a quarter second later proves that the
    // loop runs back.
    Frames(15);
    EXPECT_NEAR(forever, 0.25f, 1e-3f);
}

TEST_F(TweenTest, ATweenDiesSilentlyWithItsTarget) {
    GameObject* parent = engine.scene().CreateObject("Parent");
    GameObject* child = engine.scene().CreateObject("Child", parent);
    int setterCalls = 0;
    int completions = 0;
    Tween own = tweens()
                    .To(
                        *child, [] { return 0.0f; }, [&](const float&) { ++setterCalls; }, 1.0f, 1.0f)
                    .OnComplete([&] { ++completions; });
    Tween scale = Tweens::Scale(child->transform(), glm::vec3(2.0f), 1.0f).OnComplete([&] { ++completions; });
    // Targets the box, which is not destroyed, so this one must play to its end.
    Tween other = FloatTo(1.0f, 1.0f);

    LogCapture log;
    Frames(10);
    const int before = setterCalls;
    // The tweens belong to the child, so they must also end when an ancestor takes the child with
    // it.
    Destroy(parent);
    engine.Frame(kFrame);  // destruction happens at the end of this frame
    EXPECT_FALSE(own.isActive());
    EXPECT_FALSE(scale.isActive());
    Frames(100);
    // The frame that destroys the target still updates its tweens first, which accounts for the
    // one extra call.
    EXPECT_EQ(setterCalls, before + 1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(own.isComplete());
    EXPECT_TRUE(other.isComplete());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, DelayedCallsRunOnceOnTheirClockAndNeverInline) {
    // At half speed the two clocks part: one real second is 60 frames, one scaled second 120. The
    // last argument of DelayedCall picks the scaled clock when false; left out, the call runs on
    // real time.
    Time::SetTimeScale(0.5f);
    int real = 0;
    int scaled = 0;
    int immediate = 0;
    int realFrame = 0;
    int scaledFrame = 0;
    Tween realCall = tweens().DelayedCall(1.0f, [&] {
        ++real;
        realFrame = static_cast<int>(Time::frameCount());
    });
    tweens().DelayedCall(
        1.0f,
        [&] {
            ++scaled;
            scaledFrame = static_cast<int>(Time::frameCount());
        },
        false);
    tweens().DelayedCall(0.0f, [&] { ++immediate; });
    // An empty callback is accepted: the call counts as active until its time is up and then ends
    // quietly.
    tweens().DelayedCall(0.5f, nullptr);
    // Even a delay of zero waits for the next frame, so the caller's own code finishes first.
    EXPECT_EQ(immediate, 0);
    EXPECT_EQ(tweens().activeCount(), 4);

    engine.Frame(kFrame);
    EXPECT_EQ(immediate, 1);
    Frames(200);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(realFrame, 60);
    EXPECT_EQ(scaledFrame, 120);
    EXPECT_TRUE(realCall.isComplete());
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, KillStopsTheTargetsTweensAndKillAllStopsEverything) {
    GameObject* other = engine.scene().CreateObject("Other");
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    int callbacks = 0;
    FloatTo(*box, a, 1.0f, 1.0f).OnComplete([&] { ++callbacks; });
    Tweens::Move(box->transform(), glm::vec3(1.0f), 1.0f);
    FloatTo(*other, b, 1.0f, 1.0f).OnComplete([&] { ++callbacks; });
    FloatTo(*other, c, 1.0f, 1.0f).SetDelay(5.0f).OnComplete([&] { ++callbacks; });
    // A delayed call has no target, so killing the box's tweens leaves it alone.
    tweens().DelayedCall(0.5f, [&] { ++callbacks; });

    // Counts the float tween and the Move. The second call finds nothing left and returns 0.
    EXPECT_EQ(tweens().Kill(*box), 2);
    EXPECT_EQ(tweens().Kill(*box), 0);
    EXPECT_EQ(tweens().activeCount(), 3);

    // With true, the tweens end as if played out: all three remaining callbacks run, and c reaches
    // 1 though its delay of 5 s has hardly begun.
    tweens().KillAll(true);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);

    FloatTo(*other, b, 5.0f, 1.0f).OnComplete([&] { ++callbacks; });
    tweens().DelayedCall(0.0f, [&] { ++callbacks; });
    // Without the argument nothing is completed, so b keeps its 1 instead of going to 5 and the
    // count of callbacks stays at 3.
    tweens().KillAll();
    // Two seconds is longer than any killed tween had left to run, so a survivor would show in the
    // checks below.
    Frames(120);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(box->transform().position(), glm::vec3(0.0f));
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndKillsOnlyItsTween) {
    struct Case {
        const char* where;  // as the log names it
        std::function<Tween(GameObject&, float&)> make;
    };
    auto boom = [] { throw std::runtime_error("boom"); };
    const Case cases[] = {
        {"setter",
         [this](GameObject& o, float&) {
             return tweens().To(
                 o, [] { return 0.0f; }, [](const float&) { throw std::runtime_error("boom"); }, 1.0f, 0.5f);
         }},
        {"getter",
         [this](GameObject& o, float& slot) {
             return tweens().To(
                 o, []() -> float { throw std::runtime_error("boom"); },
                 [&slot](const float& v) { slot = v; }, 1.0f, 0.5f);
         }},
        {"OnUpdate",
         [this, boom](GameObject& o, float& slot) { return FloatTo(o, slot, 1.0f, 0.5f).OnUpdate(boom); }},
        {"OnComplete",
         [this, boom](GameObject& o, float& slot) { return FloatTo(o, slot, 1.0f, 0.5f).OnComplete(boom); }},
        {"delayed call", [this, boom](GameObject&, float&) { return tweens().DelayedCall(0.2f, boom); }},
    };
    // Target of both the bad tween and next, so ending every tween of the object after a throw
    // would be noticed.
    GameObject* thrower = engine.scene().CreateObject("Thrower");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        LogCapture log;
        float slot = 0.0f;
        value = 0.0f;
        int after = 0;
        // Started before the bad tween, with next started after it, so that tweens on both sides
        // of the failure in starting order are checked.
        Tween before = FloatTo(1.0f, 1.0f);
        Tween bad = c.make(*thrower, slot);
        // In the OnComplete case this callback stands behind the one that throws and must be
        // skipped. In the others the tween dies before it completes.
        bad.OnComplete([&] { ++after; });
        float later = 0.0f;
        Tween next = FloatTo(*thrower, later, 1.0f, 1.0f);

        Frames(70);
        EXPECT_FALSE(bad.isActive());
        EXPECT_EQ(after, 0);
        // A setter that throws would add a line in every frame if its tween were not killed at the
        // first one.
        EXPECT_EQ(log.lines().size(), 1u);
        const std::string expected = std::string("tween ") + c.where;
        // The message is guarded because indexing an empty list of lines would be undefined.
        EXPECT_TRUE(log.Contains(expected)) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_TRUE(log.Contains("boom"));
        EXPECT_TRUE(before.isComplete());
        EXPECT_TRUE(next.isComplete());
        EXPECT_EQ(value, 1.0f);
        EXPECT_EQ(later, 1.0f);
    }
}

TEST_F(TweenTest, TweensStartedFromCallbacksWaitForTheNextUpdate) {
    std::vector<std::string> order;
    Tween first = FloatTo(1.0f, 0.5f).OnComplete([&] {
        order.push_back("first done");
        tweens().DelayedCall(0.0f, [&] { order.push_back("call"); });
        // A local pointer that the lambdas copy, since they run after this callback has returned.
        float* out = &value;
        tweens()
            .To(
                *box, [out] { return *out; }, [out](const float& v) { *out = v; }, 9.0f, 0.0f)
            .OnComplete([&] { order.push_back("jump"); });
    });
    EXPECT_EQ(FramesUntilComplete(first, 100), 30);
    // Both followers need no time at all, yet neither may run in the update that started them. One
    // frame later they run in the order they were started.
    EXPECT_EQ(order, std::vector<std::string>{"first done"});
    EXPECT_EQ(value, 1.0f);
    engine.Frame(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"first done", "call", "jump"}));
    EXPECT_EQ(value, 9.0f);
}

TEST_F(TweenTest, ZeroAndNegativeDurationsJumpAtTheFirstUpdate) {
    // NaN is listed because every ordered comparison with it is false, so a check such as duration
    // <= 0 alone would let it through.
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(duration);
        value = 0.0f;
        Tween tween = FloatTo(3.0f, duration);
        EXPECT_EQ(value, 0.0f);
        engine.Frame(kFrame);
        EXPECT_EQ(value, 3.0f);
        EXPECT_TRUE(tween.isComplete());
    }
    // A yoyo of an even number of loops ends back at the start, even with nothing to play.
    value = 1.0f;
    // The first loop goes to 3 and the second back to 1, both within a single update.
    Tween yoyo = FloatTo(3.0f, 0.0f).SetLoops(2, LoopType::Yoyo);
    engine.Frame(kFrame);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(yoyo.isComplete());
}

TEST_F(TweenTest, VectorRotationAndColourValues) {
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec4 colour(1.0f, 1.0f, 1.0f, 0.0f);
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    tweens()
        .To(
            *box, [&] { return position; }, [&](const glm::vec3& v) { position = v; }, glm::vec3(2, 4, -6),
            1.0f)
        .SetEase(Ease::Linear);
    tweens()
        .To(
            *box, [&] { return rotation; }, [&](const glm::quat& v) { rotation = v; }, quarter, 1.0f)
        .SetEase(Ease::Linear);
    tweens()
        .To(
            *box, [&] { return colour; }, [&](const glm::vec4& v) { colour = v; }, glm::vec4(0, 0.5f, 1, 1),
            1.0f)
        .SetEase(Ease::Linear);

    Frames(30);
    EXPECT_NEAR(glm::distance(position, glm::vec3(1, 2, -3)), 0.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(rotation, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0))));
    // Each channel goes its own half: 1 to 0 gives 0.5, 1 to 0.5 gives 0.75, 1 stays, and 0 to 1
    // gives 0.5.
    EXPECT_NEAR(glm::distance(colour, glm::vec4(0.5f, 0.75f, 1.0f, 0.5f)), 0.0f, 1e-3f);
    Frames(30);
    EXPECT_EQ(position, glm::vec3(2, 4, -6));
    // Compared component by component, which is stricter than SameRotation: the end quaternion
    // must arrive unchanged, sign included.
    EXPECT_EQ(rotation, quarter);
    EXPECT_EQ(colour, glm::vec4(0, 0.5f, 1, 1));
}

TEST_F(TweenTest, FromOfTheWrongTypeIsRefused) {
    Tween tween = FloatTo(1.0f, 1.0f);
    EXPECT_THROW(tween.From(glm::vec3(1.0f)), std::invalid_argument);
    // A delayed call animates no value, so a start value of any type is wrong for it. The float
    // tween refuses only the vector and can still be used afterwards.
    EXPECT_THROW(tweens().DelayedCall(1.0f, [] {}).From(2.0f), std::invalid_argument);
    EXPECT_NO_THROW(tween.From(0.5f));
}

TEST_F(TweenTest, DesignerCurveReplacesTheEase) {
    // A bump that goes out and comes back; drawn over 0..2, so it is stretched over the tween.
    const AnimationCurve bump({CurveKey{0, 0}, CurveKey{1, 1}, CurveKey{2, 0}});
    Tween tween = FloatTo(10.0f, 1.0f).SetEase(bump);
    Frames(30);
    // Half of the tween falls on curve time 1, where the bump is at its peak of 1, so the value is
    // already the full 10.
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    Frames(30);
    EXPECT_TRUE(tween.isComplete());
    // The curve's last key is 0, so a completed tween is back at its start instead of at 10.
    EXPECT_NEAR(value, 0.0f, 1e-6f);

    LogCapture log;
    value = 0.0f;
    // An empty curve is refused with a warning and the ease stays as it was. The handle is dropped
    // at once, which does not stop the tween.
    FloatTo(1.0f, 1.0f).SetEase(AnimationCurve());
    EXPECT_TRUE(log.Contains("warning: tween SetEase"));
    Frames(30);
    EXPECT_NEAR(value, 0.75f, 1e-3f);  // still OutQuad
}

TEST_F(TweenTest, TransformStartersMoveScaleAndRotate) {
    GameObject* parent = engine.scene().CreateObject("Parent");
    parent->transform().SetPosition(glm::vec3(10, 0, 0));
    GameObject* a = engine.scene().CreateObject("A", parent);
    GameObject* b = engine.scene().CreateObject("B", parent);
    // Move aims at a world position and LocalMove at one relative to the parent. With the parent
    // at x = 10, a must end at local x = -9, while b ends at local x = 1.
    Tweens::Move(a->transform(), glm::vec3(1, 2, 3), 1.0f);
    Tweens::LocalMove(b->transform(), glm::vec3(1, 2, 3), 1.0f);
    Tweens::Scale(b->transform(), glm::vec3(2, 3, 4), 1.0f);
    Tweens::Float(
        *box, [&] { return value; }, [&](const float& v) { value = v; }, 5.0f, 1.0f);
    Frames(60);
    EXPECT_NEAR(glm::distance(a->transform().position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
    EXPECT_EQ(b->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(b->transform().localScale(), glm::vec3(2, 3, 4));
    EXPECT_EQ(value, 5.0f);

    struct Case {
        const char* name;
        RotateMode mode;
        glm::vec3 start;  // world Euler angles before the tween
        glm::vec3 angles;
        glm::vec3 half;  // expected world Euler angles half-way
        glm::vec3 end;
    };
    // Fast treats 270 degrees as -90 and is at -45 half-way; FastBeyond360 turns the whole 270 and
    // is at 135. The two add modes start tilted by 90 degrees, so that local and world axes
    // differ.
    const Case cases[] = {
        {"fast takes the short way", RotateMode::Fast, {0, 0, 0}, {0, 270, 0}, {0, -45, 0}, {0, -90, 0}},
        {"beyond 360 takes every degree",
         RotateMode::FastBeyond360,
         {0, 0, 0},
         {0, 270, 0},
         {0, 135, 0},
         {0, 270, 0}},
        {"local add turns about its own axes",
         RotateMode::LocalAxisAdd,
         {90, 0, 0},
         {0, 0, 180},
         {90, 0, 90},
         {90, 0, 180}},
        {"world add turns about the world axes",
         RotateMode::WorldAxisAdd,
         {90, 0, 0},
         {0, 180, 0},
         {90, 90, 0},
         {90, 180, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = engine.scene().CreateObject(c.name);
        o->transform().SetEulerAngles(c.start);
        // Linear is needed for the half-way check; under OutQuad the turn would be three quarters
        // done by then.
        Tweens::Rotate(o->transform(), c.angles, 1.0f, c.mode).SetEase(Ease::Linear);
        Frames(30);
        // This check is what tells Fast from FastBeyond360, because their ends, -90 and 270
        // degrees, are the same rotation.
        EXPECT_TRUE(SameRotation(o->transform().rotation(), Transform::EulerToQuat(c.half)));
        Frames(30);
        EXPECT_TRUE(SameRotation(o->transform().rotation(), Transform::EulerToQuat(c.end)));
    }

    // Local rotation under a turned parent.
    parent->transform().SetEulerAngles(glm::vec3(0, 90, 0));
    Tweens::LocalRotate(a->transform(), glm::vec3(0, 90, 0), 1.0f);
    Frames(60);
    EXPECT_TRUE(SameRotation(a->transform().localRotation(), Transform::EulerToQuat(glm::vec3(0, 90, 0))));
    // The parent's 90 degrees and the local 90 about the same axis add up to 180 in the world.
    EXPECT_TRUE(SameRotation(a->transform().rotation(), Transform::EulerToQuat(glm::vec3(0, 180, 0))));
}

TEST_F(TweenTest, AHandleOutlivesItsTweenHarmlessly) {
    // A handle made without a tween must accept the whole chain of calls and do nothing. Even From
    // raises no error here.
    Tween empty;
    EXPECT_FALSE(empty.isActive());
    EXPECT_FALSE(empty.isComplete());
    empty.SetEase(Ease::Linear).SetDelay(1.0f).From(1.0f).Kill(true);

    Tween tween = FloatTo(1.0f, 0.25f);
    Tween copy = tween;
    EXPECT_TRUE(copy == tween);
    // The tween needs 15 frames, so it is over before the handle is used again.
    Frames(20);
    EXPECT_TRUE(copy.isComplete());
    int calls = 0;
    // Calls on a finished tween are ignored: it doesn't start again, the value stays at 1, and the
    // callback added too late is never run.
    copy.SetLoops(3).SetDelay(1.0f).From(5.0f).OnComplete([&] { ++calls; }).Complete();
    Frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(value, 1.0f);
    // The handle still reports how long the tween played, untouched by the new delay and loops.
    EXPECT_NEAR(copy.elapsed(), 0.25f, 1e-4f);
}

}  // namespace
