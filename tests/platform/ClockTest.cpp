/*
 * Checks how game time, real time and the physics step relate when the time scale changes, drops
 * to zero or meets a long frame. The fixture owns a test engine, and routines on its host object
 * store the real time at which a wait ends. The tests then advance frames and compare those times
 * and the physics step count with worked values.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "tests/support/TestEngine.h"

namespace {

struct StepCounter : Component {
    int steps = 0;
    float stepDelta = 0.0f;
    void FixedUpdate() override {
        ++steps;
        stepDelta = Time::deltaTime();
    }
};

class ClockTest : public ::testing::Test {
protected:
    TestEngine test;
    // Must stay declared after test: members are built in declaration order, and this initialiser
    // already uses the engine's scene.
    StepCounter* host = test.scene().CreateObject("Host")->AddComponent<StepCounter>();

    void SetScale(float scale) {
        Time::SetTimeScale(scale);
        // The step shrinks with the scale: at 0.5 a step is 1/300 game second, which still takes
        // 1/150 real second.
        Time::SetFixedDeltaTime(scale / 150.0f);
    }
    // Starts a routine that notes the real time at which it resumes after `wait`.
    template <class Wait>
    void TimeWait(Wait wait, std::optional<double>& resumedAt) {
        // The lambda captures nothing because a coroutine copies its parameters into its own
        // frame, while captures would die with this temporary lambda. The result stays a
        // reference, so the caller's optional must outlive the routine.
        host->StartRoutine([](Wait w, std::optional<double>& out) -> Routine {
            co_await w;
            out = Time::clock().realtime;
        }(wait, resumedAt));
    }
};

TEST_F(ClockTest, ScaledWaitsStretchWithTheTimeScaleAndRealWaitsDoNot) {
    SetScale(0.5f);
    double start = test.now();
    std::optional<double> scaled, real;
    TimeWait(WaitSeconds(1.0), scaled);
    TimeWait(WaitRealSeconds(1.0), real);
    test.RunFor(3.0);

    ASSERT_TRUE(scaled && real);
    EXPECT_NEAR(*scaled - start, 2.0, test.frameTime() + 1e-6);
    EXPECT_GE(*scaled - start, 2.0 - 1e-6);
    EXPECT_NEAR(*real - start, 1.0, test.frameTime() + 1e-6);
    EXPECT_GE(*real - start, 1.0 - 1e-6);
    EXPECT_NEAR(test.engine().clock().time, 1.5, 1e-6);
}

// Rounding in the summed frame times must not cost a wait a whole extra frame.
TEST_F(ClockTest, OneSecondWaitTakesOneSecondOfFramesAtCommonFrameRates) {
    for (int fps : {30, 60, 120, 144}) {
        SCOPED_TRACE(fps);
        std::optional<double> scaled, real;
        TimeWait(WaitSeconds(1.0), scaled);
        TimeWait(WaitRealSeconds(1.0), real);
        int frames = 0, scaledFrames = 0, realFrames = 0;
        // The limit of two seconds' worth of frames turns a wait that does not end into a failure
        // instead of a hang.
        while ((!scaled || !real) && frames < 2 * fps) {
            test.engine().Frame(1.0 / fps);
            ++frames;
            // Zero means "not noted yet", which works because frames is at least 1 here.
            if (scaled && !scaledFrames) scaledFrames = frames;
            if (real && !realFrames) realFrames = frames;
        }
        EXPECT_EQ(scaledFrames, fps);
        EXPECT_EQ(realFrames, fps);
    }
}

// The physics step follows the time scale, so a real second always holds the same steps.
TEST_F(ClockTest, PhysicsRuns150StepsPerRealSecondAtEveryTimeScale) {
    for (float scale : {1.0f, 0.5f, 0.25f, 2.0f}) {
        SCOPED_TRACE(scale);
        SetScale(scale);
        long before = test.engine().physicsStepCount();
        test.RunFor(10.0);
        // At scale 0.25, ten real seconds are 2.5 game seconds of 1/600 s steps, again 1500; one
        // step may fall on either side of the end.
        EXPECT_NEAR(static_cast<double>(test.engine().physicsStepCount() - before), 1500.0, 1.0);
        EXPECT_FLOAT_EQ(host->stepDelta, scale / 150.0f) << "deltaTime inside a step is the step length";
    }
}

TEST_F(ClockTest, TimeScaleZeroHoldsScaledWaitsAndPhysics) {
    SetScale(1.0f);
    test.Frame();
    // Set directly, since SetScale(0) would also make the fixed step zero long.
    Time::SetTimeScale(0.0f);
    long before = test.engine().physicsStepCount();
    std::optional<double> scaled, real;
    TimeWait(WaitSeconds(0.5), scaled);
    TimeWait(WaitRealSeconds(0.5), real);
    test.RunFor(5.0);

    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    EXPECT_EQ(test.engine().physicsStepCount(), before);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);

    Time::SetTimeScale(1.0f);
    double resumed = test.now();
    test.RunFor(1.0);
    ASSERT_TRUE(scaled);
    // No game time passed at scale zero, so the full 0.5 s is still to run.
    EXPECT_NEAR(*scaled - resumed, 0.5, test.frameTime() + 1e-6);
}

TEST_F(ClockTest, LongFrameIsCappedAndDoesNotCatchUpLater) {
    SetScale(1.0f);
    test.engine().SetMaxPhysicsStepsPerFrame(5);
    test.engine().Frame(0.2);  // 30 steps due
    EXPECT_EQ(test.engine().physicsStepCount(), 5);
    EXPECT_NEAR(test.engine().clock().realtime, 0.2, 1e-9);

    test.Frame();  // 2.5 steps due in a 60 Hz frame; the dropped 25 are not made up
    // 5 steps plus at most 3 give 8; a kept backlog would fill the cap again and give 10.
    EXPECT_LE(test.engine().physicsStepCount(), 8);

    // A hitch longer than the largest delta advances game time by that delta only.
    double gameBefore = test.engine().clock().time;
    test.engine().Frame(2.0);
    EXPECT_NEAR(test.engine().clock().time - gameBefore, test.engine().clock().maximumDeltaTime, 1e-6);
    EXPECT_NEAR(test.engine().clock().realtime, 0.2 + test.frameTime() + 2.0, 1e-9);
}

}  // namespace
