/*
 * Checks when coroutine routines started on a component run, wait, end and get freed. Routines
 * append "label@frame" notes to a shared trail, and comparing the whole trail fixes both their
 * order and their frames. The host component runs one-shot callbacks in Update and LateUpdate, so
 * a test can start a routine at a chosen point of a frame. Other tests watch the handles, the
 * count of active routines, a flag set when a coroutine frame is freed, and the engine log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TestEngine.h"

namespace {

using Trail = std::vector<std::string>;

// Runs a callback in Update and LateUpdate, so that routines can be started mid-frame.
struct RoutineHost : Component {
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;
    void Update() override {
        // The callback is taken out of the member before it is called, so it runs in one frame
        // only, and one that sets a new callback does not have it wiped afterwards.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    void LateUpdate() override {
        if (onLateUpdate) std::exchange(onLateUpdate, nullptr)();
    }
};

// Sets a flag when the routine frame that holds it is freed.
struct FrameGuard {
    // The flag must outlive the routine, since it is written while the coroutine frame is being
    // destroyed.
    bool& freed;
    ~FrameGuard() { freed = true; }
};

// Public: the routines in the tests reach the fixture through a reference.
class RoutineTest : public ::testing::Test {
public:
    void SetUp() override { TypeRegistry::Get().Register<RoutineHost>("TestRoutineHost"); }

    Trail trail;  // before the engine, which frees routine frames as it shuts down
    TestEngine test;
    RoutineHost* host = test.scene().CreateObject("Host")->AddComponent<RoutineHost>();

    RoutineScheduler& routines() { return test.engine().routines(); }
    long frame() const { return Time::frameCount(); }
    // "label@frame"
    void Note(const std::string& label) { trail.push_back(label + "@" + std::to_string(frame())); }
    std::string At(const std::string& label, long frameNumber) {
        return label + "@" + std::to_string(frameNumber);
    }

    // Notes the label in the frame it starts and in each frame up to the tick count, then "done"
    // one frame later: with 2 ticks from frame 0, notes at 0 and 1 and done at 2. The label is
    // taken by value so that it lives in the coroutine frame across the waits.
    Routine Ticker(std::string label, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            Note(label);
            co_await NextFrame{};
        }
        Note(label + " done");
    }
};

TEST_F(RoutineTest, RunsAtOnceUntilItsFirstWait) {
    // The trail is passed as a parameter and not captured. Parameters are kept in the coroutine
    // frame, but captures belong to the lambda object, a temporary that is gone by the time the
    // routine resumes.
    RoutineHandle handle = host->StartRoutine([](Trail& out) -> Routine {
        out.push_back("before");
        co_await NextFrame{};
        out.push_back("after");
    }(trail));
    EXPECT_EQ(trail, (Trail{"before"}));
    EXPECT_TRUE(handle.running());

    RoutineHandle instant = host->StartRoutine([](Trail& out) -> Routine {
        out.push_back("no wait");
        co_return;
    }(trail));
    EXPECT_FALSE(instant.running()) << "a routine without a wait is over when StartRoutine returns";

    test.Frame();
    EXPECT_EQ(trail, (Trail{"before", "no wait", "after"}));
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(routines().activeCount(), 0u);
}

TEST_F(RoutineTest, NextFrameResumesInTheFollowingFrameWhereverItWasStarted) {
    test.Frame();
    long start = frame();
    // Both callbacks fire in the next frame, start + 1: one before the routine pass and one after
    // it.
    host->onUpdate = [&] { host->StartRoutine(Ticker("update", 2)); };
    host->onLateUpdate = [&] { host->StartRoutine(Ticker("late", 1)); };
    // Started from inside the routine pass, the inner one must not run twice in that pass.
    host->StartRoutine([](RoutineTest& t) -> Routine {
        co_await NextFrame{};
        t.host->StartRoutine(t.Ticker("inner", 1));
    }(*this));
    test.Frames(3);

    // The order within start + 1 shows the frame's phases: Update, the routine pass that starts
    // "inner", then LateUpdate. None of the three runs a second time in that frame.
    EXPECT_EQ(trail, (Trail{At("update", start + 1), At("inner", start + 1), At("late", start + 1),
                            At("update", start + 2), At("inner done", start + 2), At("late done", start + 2),
                            At("update done", start + 3)}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateInTheSameFrame) {
    test.engine().SetRenderHandler([this] { Note("render"); });
    host->onUpdate = [&] {
        host->StartRoutine([](RoutineTest& t) -> Routine {
            for (int i = 0; i < 2; ++i) {
                co_await EndOfFrame{};
                t.Note("end of frame");
            }
        }(*this));
    };
    host->onLateUpdate = [&] { Note("late"); };
    test.Frames(2);
    // "late" appears once because the host's callback is used up in frame 1. The second
    // EndOfFrame, awaited during the end of frame 1, waits for the end of frame 2.
    EXPECT_EQ(trail, (Trail{At("late", 1), At("render", 1), At("end of frame", 1), At("render", 2),
                            At("end of frame", 2)}));
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrameAndResumesWhenItHolds) {
    int checks = 0;
    bool open = true;
    host->StartRoutine([](RoutineTest& t, int& checks, bool& open) -> Routine {
        co_await WaitUntil([&] {
            ++checks;
            return open;
        });
        t.Note("open");
        open = false;
        co_await WaitUntil([&] {
            ++checks;
            return open;
        });
        t.Note("open again");
    }(*this, checks, open));
    EXPECT_EQ(checks, 0) << "not checked in the frame it was started";
    test.Frames(3);
    EXPECT_EQ(trail, (Trail{At("open", 1)}));
    // One check in frame 1 lets the first wait through. The second wait begins in that frame but
    // is first checked in frame 2, then again in frame 3, both times in vain.
    EXPECT_EQ(checks, 3);

    open = true;
    test.Frame();
    EXPECT_EQ(trail, (Trail{At("open", 1), At("open again", 4)}));
}

TEST_F(RoutineTest, StoppingOneOrAllRoutinesOfAComponent) {
    RoutineHost* other = test.scene().CreateObject("Other")->AddComponent<RoutineHost>();
    RoutineHandle a = host->StartRoutine(Ticker("a", 10));
    RoutineHandle b = host->StartRoutine(Ticker("b", 10));
    RoutineHandle c = host->StartRoutine(Ticker("c", 10));
    RoutineHandle elsewhere = other->StartRoutine(Ticker("other", 10));
    // Drops the notes the four routines made when they started, so only those of the next frame
    // are compared.
    trail.clear();

    host->StopRoutine(b);
    other->StopRoutine(a);  // not its routine: nothing happens
    test.Frame();
    EXPECT_EQ(trail, (Trail{At("a", 1), At("c", 1), At("other", 1)}));
    EXPECT_FALSE(b.running());

    host->StopAllRoutines();
    trail.clear();
    test.Frame();
    // StopAllRoutines on one component leaves the routine of the other one running.
    EXPECT_EQ(trail, (Trail{At("other", 2)}));
    EXPECT_FALSE(a.running() || c.running());
    EXPECT_TRUE(elsewhere.running());

    elsewhere.Stop();
    elsewhere.Stop();  // stopping twice, or a stopped routine, is harmless
    b.Stop();
    RoutineHandle().Stop();
    EXPECT_EQ(routines().activeCount(), 0u);
}

TEST_F(RoutineTest, RoutineEndsWhenItsObjectIsDestroyedOrDeactivated) {
    bool destroyedFreed = false, deactivatedFreed = false;
    auto forever = [](bool& freed) -> Routine {
        // A local of the coroutine, so it is destroyed with the coroutine frame even though the
        // loop never ends.
        FrameGuard guard{freed};
        while (true) co_await NextFrame{};
    };
    RoutineHost* doomed = test.scene().CreateObject("Doomed")->AddComponent<RoutineHost>();
    RoutineHandle onDoomed = doomed->StartRoutine(forever(destroyedFreed));
    RoutineHandle onHost = host->StartRoutine(forever(deactivatedFreed));
    test.Frame();

    Destroy(doomed->gameObject());
    // Destroying an object takes effect by the end of a frame, whereas the deactivation below
    // frees the routine before SetActive returns.
    test.Frame();
    EXPECT_TRUE(destroyedFreed);
    EXPECT_FALSE(onDoomed.running());

    host->gameObject()->SetActive(false);
    EXPECT_TRUE(deactivatedFreed);
    EXPECT_FALSE(onHost.running());
    host->gameObject()->SetActive(true);
    test.Frame();
    EXPECT_FALSE(onHost.running()) << "reactivation does not bring a routine back";
    EXPECT_EQ(routines().activeCount(), 0u);

    host->gameObject()->SetActive(false);
    test.log().Clear();
    // Starting on an inactive object does not throw. It gives back a handle that is not running
    // and logs an error.
    EXPECT_FALSE(host->StartRoutine(Ticker("refused", 1)).running());
    EXPECT_TRUE(
        test.log().Contains("error: a routine cannot start on TestRoutineHost because \"Host\" is inactive"));
}

TEST_F(RoutineTest, ThrowingRoutineLogsAnErrorAndEndsWhileOthersGoOn) {
    RoutineHandle failing = host->StartRoutine([](RoutineTest& t) -> Routine {
        t.Note("trying");
        co_await NextFrame{};
        throw std::runtime_error("wheel came off");
        t.Note("unreachable");
    }(*this));
    RoutineHandle failingAtOnce = host->StartRoutine([]() -> Routine {
        throw std::runtime_error("no fuel");
        // Never reached, but without a co_return or co_await the lambda would not be a coroutine,
        // and the exception would leave it before StartRoutine was called.
        co_return;
    }());
    host->StartRoutine(Ticker("steady", 3));
    // The exception comes from the predicate, not from the routine's own body, and must end that
    // routine alone as well.
    RoutineHandle badPredicate = host->StartRoutine(
        []() -> Routine { co_await WaitUntil([]() -> bool { throw std::runtime_error("bad sensor"); }); }());
    test.Frames(4);

    EXPECT_TRUE(test.log().Contains("error: routine of TestRoutineHost on \"Host\": wheel came off"));
    EXPECT_TRUE(test.log().Contains("error: routine of TestRoutineHost on \"Host\": no fuel"));
    EXPECT_TRUE(test.log().Contains("bad sensor"));
    EXPECT_FALSE(failing.running() || failingAtOnce.running() || badPredicate.running());
    // "steady" keeps its full rhythm through the failures of the other three.
    EXPECT_EQ(trail, (Trail{At("trying", 0), At("steady", 0), At("steady", 1), At("steady", 2),
                            At("steady done", 3)}));
}

TEST_F(RoutineTest, AwaitedSubRoutineResumesItsParentInTheFrameItEnds) {
    host->StartRoutine([](RoutineTest& t) -> Routine {
        t.Note("parent");
        // Awaiting a routine directly runs it as part of the parent: the child starts in frame 0,
        // ends in frame 2, and the parent goes on in that same frame.
        co_await t.Ticker("child", 2);
        t.Note("parent after child");
        // A child that never waits costs its parent no frame.
        co_await [](RoutineTest& t2) -> Routine {
            t2.Note("instant child");
            co_return;
        }(t);
        t.Note("parent after instant child");
        RoutineHandle separate = t.host->StartRoutine(t.Ticker("separate", 1));
        // This one was started on its own in frame 2 and has one tick left, so the parent resumes
        // when it ends in frame 3.
        co_await separate;
        t.Note("parent after handle");
        co_await separate;  // already over: no delay
        t.Note("parent end");
    }(*this));
    test.Frames(4);

    EXPECT_EQ(trail, (Trail{At("parent", 0), At("child", 0), At("child", 1), At("child done", 2),
                            At("parent after child", 2), At("instant child", 2),
                            At("parent after instant child", 2), At("separate", 2), At("separate done", 3),
                            At("parent after handle", 3), At("parent end", 3)}));
    EXPECT_EQ(routines().activeCount(), 0u);
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    RoutineHandle self;
    bool freed = false;
    // The handle is passed by reference because self is assigned only after StartRoutine returns.
    // The routine reads it after its first wait, when it has been set.
    self = host->StartRoutine([](RoutineTest& t, RoutineHandle& me, bool& freed) -> Routine {
        FrameGuard guard{freed};
        co_await NextFrame{};
        // A routine that is stopped while it runs is not cut off on the spot: the note below is
        // still made, and the next co_await is where it ends.
        t.host->StopRoutine(me);
        t.Note("stopped itself");
        co_await NextFrame{};
        t.Note("after stop");
    }(*this, self, freed));
    RoutineHandle stopsAll = host->StartRoutine([](RoutineTest& t) -> Routine {
        co_await NextFrame{};
        // Includes the routine that makes the call, which then ends at its next wait.
        t.host->StopAllRoutines();
        co_await NextFrame{};
        t.Note("after stop all");
    }(*this));
    test.Frames(3);

    EXPECT_EQ(trail, (Trail{At("stopped itself", 1)}));
    // Stopping from within still destroys the coroutine frame and its locals.
    EXPECT_TRUE(freed);
    EXPECT_FALSE(self.running() || stopsAll.running());
    EXPECT_EQ(routines().activeCount(), 0u);
}

}  // namespace
