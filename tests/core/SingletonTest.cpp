/*
 * Exercises instance lookup, delayed calls and null-tolerant destruction against a live test
 * engine. Time moves only when a test steps frames, so a check placed before a step sees the state
 * in which the call left it, and one after it sees the deferred work done. The delayed-call
 * fixture builds on the singleton one and adds a routines object and a counting callback.
 */
#include <gtest/gtest.h>

#include "core/SafeDestroyGeneric.h"
#include "core/Singleton.h"
#include "core/UtilityRoutines.h"
#include "tests/support/TestEngine.h"

namespace {
class Jukebox : public Singleton<Jukebox> {};

// Gets the same lookup as Jukebox without the base class, by handing its own static reference to
// FindInstance. The first test drives both side by side to hold them to the same behaviour.
class Radio : public Component {
public:
    static Ref<Radio> Instance() { return FindInstance(_instance); }

private:
    static inline Ref<Radio> _instance;
};

class SingletonTest : public ::testing::Test {
protected:
    TestEngine test;
};

TEST_F(SingletonTest, AccessorFindsCachesAndForgetsInstances) {
    EXPECT_EQ(Jukebox::I(), nullptr) << "no instance yet: absent, no failure";
    EXPECT_EQ(Radio::Instance(), nullptr);

    Jukebox* first = test.scene().CreateObject("first")->AddComponent<Jukebox>();
    Radio* radio = test.scene().CreateObject("radio")->AddComponent<Radio>();
    EXPECT_EQ(Jukebox::I(), first) << "added after a miss: found on the next read";
    EXPECT_EQ(Radio::Instance(), radio);

    Jukebox* second = test.scene().CreateObject("second")->AddComponent<Jukebox>();
    // Read repeatedly, so that an accessor that switched to the newer instance on a later read
    // would be caught too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Jukebox::I(), first) << "duplicates are ignored";

    Destroy(first->gameObject());
    EXPECT_EQ(Jukebox::I(), first) << "destruction waits for the end of the frame";
    test.Frame();
    EXPECT_EQ(Jukebox::I(), second) << "after destruction the other instance is found";

    Destroy(second->gameObject());
    Destroy(radio->gameObject());
    test.Frame();
    EXPECT_EQ(Jukebox::I(), nullptr);
    EXPECT_EQ(Radio::Instance(), nullptr);
}

// The holder is switched off before the first read, so no earlier hit is cached. The second half
// shows that the miss isn't final: activating the object makes the instance findable again.
TEST_F(SingletonTest, AccessorSkipsInactiveInstances) {
    GameObject* holder = test.scene().CreateObject("holder");
    holder->AddComponent<Jukebox>();
    holder->SetActive(false);
    EXPECT_EQ(Jukebox::I(), nullptr);
    holder->SetActive(true);
    EXPECT_NE(Jukebox::I(), nullptr);
}

class DelayedCallTest : public SingletonTest {
protected:
    // The initializer uses the base fixture's engine, which is constructed before the members of
    // this class. This is also the instance that UtilityRoutines::I() finds.
    UtilityRoutines* routines = test.scene().CreateObject("routines")->AddComponent<UtilityRoutines>();
    int calls = 0;
    CustomDelegate count = [this] { ++calls; };
};

TEST_F(DelayedCallTest, ZeroDelayRunsInALaterFrame) {
    RoutineHandle handle = UtilityRoutines::I()->DelayedCall(0, count);
    EXPECT_EQ(calls, 0) << "never inside DelayedCall";
    EXPECT_TRUE(handle.running());
    test.Frame();
    EXPECT_EQ(calls, 1);
    test.Frames(5);
    EXPECT_EQ(calls, 1) << "runs once";
    EXPECT_FALSE(handle.running());

    routines->DelayedCall(-3, count);
    test.Frame();
    EXPECT_EQ(calls, 2) << "a negative delay behaves like zero";
}

TEST_F(DelayedCallTest, DelayIsMeasuredInScaledTime) {
    Time::SetTimeScale(0.5f);
    routines->DelayedCall(2, count);
    double start = test.now();
    test.RunUntil([&] { return calls > 0; }, 10);
    // A delay of 2 at half speed takes 4 seconds on the test clock. The tolerance is one and a
    // half frames, because the call can only run on a frame step.
    EXPECT_NEAR(test.now() - start, 4.0, 1.5 / test.fps());

    Time::SetTimeScale(0.0f);
    routines->DelayedCall(0.1f, count);
    test.RunFor(3);
    EXPECT_EQ(calls, 1) << "a time scale of 0 holds the delay";
}

TEST_F(DelayedCallTest, AbsentCallbackWaitsAndDoesNothing) {
    // The missing callback doesn't cut the wait short or log an error: the routine is over after 1
    // second, past its delay of 0.5.
    RoutineHandle handle = routines->DelayedCall(0.5f, nullptr);
    test.RunFor(1);
    EXPECT_FALSE(handle.running());
    EXPECT_FALSE(test.log().Contains("error: "));
}

TEST_F(DelayedCallTest, StopAllAndDestructionCancelPendingCalls) {
    routines->DelayedCall(1, count);
    routines->DelayedCall(2, count);
    // Stops short of the earlier delay, so both calls are still pending when StopAll comes.
    test.RunFor(0.5);
    routines->StopAll();
    test.RunFor(3);
    EXPECT_EQ(calls, 0);

    RoutineHandle kept = routines->DelayedCall(1, count);
    kept.Stop();
    routines->DelayedCall(1, count);
    routines->gameObject()->SetActive(false);
    // Runs past the 1 second delay, so a call that survived either its handle's Stop or the
    // deactivation would show up in the count.
    test.RunFor(2);
    EXPECT_EQ(calls, 0) << "deactivating the routines' object ends its pending calls";
}

TEST_F(SingletonTest, SafeDestroyReturnsAbsentAndToleratesDestroyedComponents) {
    GameObject* holder = test.scene().CreateObject("holder");
    Jukebox* jukebox = holder->AddComponent<Jukebox>();
    Ref<GameObject> held = holder;
    // Once the frame has ended the raw pointer may no longer be used; the second call goes through
    // this reference instead.
    Ref<Jukebox> dead = jukebox;
    EXPECT_EQ(SafeDestroyGeneric::SafeDestroyGameObject(jukebox), nullptr);
    EXPECT_TRUE(held) << "deferred: the object lives until the end of the frame";
    test.Frame();
    EXPECT_FALSE(held);
    EXPECT_EQ(SafeDestroyGeneric::SafeDestroyGameObject(dead), nullptr);
    EXPECT_EQ(SafeDestroyGeneric::SafeDestroy<GameObject>(nullptr), nullptr);
}
}  // namespace
