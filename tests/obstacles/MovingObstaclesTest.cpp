/*
 * Runs obstacles that move on a timetable and compares their bodies with positions or angles
 * worked out by hand for chosen moments. A mover is made in a fixed order: create the body, attach
 * the behaviour while the object is inactive, set its fields, then activate it, so that it starts
 * with its final settings. The remaining tests cover the random choice of a piece's variant and
 * the speed lines of a fast racer. Tests that depend on random draws seed the generator first,
 * which makes their outcome repeatable.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <set>
#include <vector>

#include "obstacles/LinearObstacle.h"
#include "obstacles/ParticleController.h"
#include "obstacles/RandomActivator.h"
#include "obstacles/RotatingObject.h"
#include "platform/core/Random.h"
#include "platform/particles/ParticleSystem.h"
#include "tests/obstacles/ObstacleFixture.h"

namespace {

// Time is counted from Go, so the sampled moments in the tests are seconds since the object was
// activated.
class MovingObstaclesTest : public ObstacleWorld {
protected:
    Rigidbody* MakeMover(glm::vec3 position = {0, 0, 10}) {
        GameObject* object = scene().CreateObject("Mover");
        object->transform().SetPosition(position);
        object->AddComponent<BoxCollider>();
        auto* body = object->AddComponent<Rigidbody>();
        // Kinematic and without gravity, so only the attached behaviour moves the body and the
        // expected values stay exact.
        body->SetKinematic(true);
        body->SetUseGravity(false);
        return body;
    }
    template <class T>
    T* Attach(Rigidbody* body) {
        // Deactivating before the component is added keeps it from starting with default fields.
        // The caller has to finish with Go, or the mover never runs.
        body->gameObject()->SetActive(false);
        T* component = body->gameObject()->AddComponent<T>();
        return component;
    }
    void Go(Rigidbody* body) { body->gameObject()->SetActive(true); }

    // The yaw the body has turned, in degrees, the short way (-180..180].
    static float Yaw(const Rigidbody& body) {
        // Turning the forward axis and taking atan2(x, z) gives a signed angle: a quarter turn
        // about +Y sends (0, 0, 1) to (1, 0, 0), which reads as 90.
        glm::vec3 forward = body.rotation() * glm::vec3(0, 0, 1);
        return glm::degrees(std::atan2(forward.x, forward.z));
    }
};

TEST_F(MovingObstaclesTest, ALinearObstacleShuttlesBetweenItsStartAndTheOffsetInFiveSecondLegs) {
    Rigidbody* body = MakeMover();
    auto* mover = Attach<LinearObstacle>(body);
    mover->rigidbodyToMove = body;
    mover->offsetPointFromObject = {0, 0, 4};
    Go(body);
    struct Sample {
        double at;
        float z;
    };
    // The body starts at z 10 and the offset adds 4, so a leg ends at 14. Half a leg, 2.5 s, gives
    // 12; the return leg passes 12 at 7.5 s and reaches 10 at 10 s. Only middles and ends are
    // sampled, so the test does not fix the speed curve between them.
    const Sample samples[] = {{2.5, 12.0f},  {5.0, 14.0f},  {7.5, 12.0f},
                              {10.0, 10.0f}, {12.5, 12.0f}, {15.0, 14.0f}};
    double now = 0.0;
    for (const Sample& s : samples) {
        // RunFor takes a duration, so each step runs only the difference from the previous sample.
        test.RunFor(s.at - now);
        now = s.at;
        EXPECT_NEAR(body->position().z, s.z, 0.1f) << "at " << s.at << " s";
        EXPECT_NEAR(body->position().x, 0.0f, 1e-4f);
    }
}

TEST_F(MovingObstaclesTest, ANegativeDelayActsAsNone) {
    Rigidbody* body = MakeMover();
    auto* mover = Attach<LinearObstacle>(body);
    mover->rigidbodyToMove = body;
    mover->offsetPointFromObject = {0, 0, 4};
    mover->moveDelayEachTour = -3.0f;
    Go(body);
    test.RunFor(2.5);
    // Halfway through the first leg, just as without a delay; a start shifted either way would
    // miss 12.
    EXPECT_NEAR(body->position().z, 12.0f, 0.1f);
}

// With bounds given in either order the first leg's extra delay lies between them.
TEST_F(MovingObstaclesTest, TheRandomFirstDelayLiesBetweenTheBoundsInEitherOrder) {
    // A fixed seed gives the same 24 delays on each run, so the spread check at the end cannot
    // fail by chance.
    Random::Seed(5);
    std::vector<LinearObstacle*> movers;
    for (int i = 0; i < 24; ++i) {
        // Spaced 3 units apart along x, while the movement is along z, so each mover has its own
        // lane.
        Rigidbody* body = MakeMover({static_cast<float>(i) * 3.0f, 0, 10});
        auto* mover = Attach<LinearObstacle>(body);
        mover->rigidbodyToMove = body;
        mover->offsetPointFromObject = {0, 0, 4};
        mover->shouldDelayStartRandomly = true;
        mover->minMaxStartingDelayAddition = {3, 1};
        Go(body);
        movers.push_back(mover);
    }
    test.Frame();
    // Four seconds is longer than the largest delay of 3 s, so each first leg has begun, and
    // shorter than the smallest delay plus a 5 s leg, so none has ended.
    test.RunFor(4.0);
    // Includes the single frame run before the four seconds, at 60 frames a second.
    double elapsedTime = 4.0 + 1.0 / 60.0;
    std::set<int> tenths;
    for (LinearObstacle* mover : movers) {
        // Time not spent in the leg was spent waiting: a leg that has run 2.0 s gives a delay of
        // about 2.02 s.
        double delay = elapsedTime - mover->currentLeg().elapsed();
        EXPECT_GE(delay, 1.0 - 0.03);
        EXPECT_LE(delay, 3.0 + 0.03);
        // Groups delays by tenths of a second, so 2.37 s becomes 23; the range from 1 to 3 s
        // offers about twenty groups.
        tenths.insert(static_cast<int>(delay * 10));
        EXPECT_FALSE(mover->isFirstTour);
    }
    EXPECT_GT(tenths.size(), 5u) << "the delays are drawn, not fixed";
}

TEST_F(MovingObstaclesTest, ARotatingObjectTurnsHalfATurnPerLegWithPausesWhenItDoesNotRewind) {
    Rigidbody* body = MakeMover();
    auto* rotor = Attach<RotatingObject>(body);
    rotor->rigidbodyToRotate = body;
    rotor->axisToRotateAround = {0, 1, 0};
    Go(body);
    struct Sample {
        double at;
        float yaw;
    };
    // First leg after startDelay 1 s: 0 to -180 over 5 s; then 0.4 s pause and 0.2 s delay.
    const Sample samples[] = {{0.9, 0.0f},   {3.5, -90.0f}, {6.0, 180.0f},
                              {6.5, 180.0f}, {9.1, 90.0f},  {11.6, 0.0f}};
    double now = 0.0;
    // The second leg starts at 6.6 s and turns on in the same direction: at 9.1 s the total is
    // -270, which reads as 90, and at 11.6 s it is -360, which reads as 0.
    for (const Sample& s : samples) {
        test.RunFor(s.at - now);
        now = s.at;
        // Compares angles around the circle. A yaw of -179 against an expected 180 differs by
        // -359, which the remainder turns into 1, within the tolerance.
        float difference = std::remainder(Yaw(*body) - s.yaw, 360.0f);
        EXPECT_NEAR(difference, 0.0f, 2.0f) << "at " << s.at << " s the yaw is " << Yaw(*body);
    }
}

TEST_F(MovingObstaclesTest, ARewindingObjectSwingsByItsAngleOneWayThenBack) {
    Rigidbody* body = MakeMover();
    auto* rotor = Attach<RotatingObject>(body);
    rotor->rigidbodyToRotate = body;
    rotor->axisToRotateAround = {0, 1, 0};
    rotor->shouldRewindEachTour = true;
    // Selects the swing by angle instead of an end rotation; the samples below expect 60 degrees.
    rotor->useEndLocalEuler = false;
    Go(body);
    struct Sample {
        double at;
        float yaw;
    };
    // The first swing runs from 1 s to 6 s and ends at -60. After 0.6 s of waiting the way back
    // runs from 6.6 s to 11.6 s and returns to 0, and the next swing starts at 12.2 s, so 14.7 s
    // is its middle.
    const Sample samples[] = {{3.5, -30.0f}, {6.0, -60.0f}, {6.5, -60.0f},
                              {9.1, -30.0f}, {11.6, 0.0f},  {14.7, -30.0f}};
    double now = 0.0;
    for (const Sample& s : samples) {
        test.RunFor(s.at - now);
        now = s.at;
        EXPECT_NEAR(Yaw(*body), s.yaw, 2.0f) << "at " << s.at << " s";
    }
    // Only the sign of the modifier may change from leg to leg; a magnitude that drifted would
    // make the swings grow or shrink.
    EXPECT_FLOAT_EQ(std::fabs(rotor->currentRotateModifier), 1.0f);
}

TEST_F(MovingObstaclesTest, ARandomActivatorKeepsExactlyOneVariantAndDrawsEach) {
    // With even draws, twelve rounds would miss one of three variants about 2 percent of the time;
    // the seed removes that chance.
    Random::Seed(3);
    std::set<int> chosen;
    for (int round = 0; round < 12; ++round) {
        GameObject* piece = scene().CreateObject("Piece");
        // Held inactive until its list is filled, so the activator has all three variants when it
        // makes its choice.
        piece->SetActive(false);
        auto* activator = piece->AddComponent<RandomActivator>();
        for (int i = 0; i < 3; ++i)
            activator->randomizedChildObjects.emplace_back(scene().CreateObject("Variant", piece));
        piece->SetActive(true);
        test.Frame();
        int active = 0;
        for (int i = 0; i < 3; ++i)
            if (activator->randomizedChildObjects[static_cast<size_t>(i)]->activeSelf()) {
                ++active;
                chosen.insert(i);
            }
        EXPECT_EQ(active, 1);
    }
    EXPECT_EQ(chosen.size(), 3u);

    // An activator with an empty list has nothing to draw from and must get through its start
    // without logging an error.
    GameObject* empty = scene().CreateObject("Empty");
    empty->AddComponent<RandomActivator>();
    test.Frame();
    EXPECT_FALSE(test.log().Contains("error: "));
}

TEST_F(MovingObstaclesTest, TheSpeedLinesStreamOnlyAboveTenMetresASecondForward) {
    GameObject* racer = scene().CreateObject("Player");
    // The racer stays inactive until the particle child exists, so the controller can find it when
    // it starts.
    racer->SetActive(false);
    auto* body = racer->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    racer->AddComponent<BoxCollider>();
    racer->AddComponent<ParticleController>();
    auto* lines = scene().CreateObject("WindlinesSpeedy 1", racer)->AddComponent<ParticleSystem>();
    racer->SetActive(true);
    test.Frame();
    // Nothing here assigns speedLines; the controller has to have picked up the child itself.
    ASSERT_EQ(racer->GetComponent<ParticleController>()->speedLines.get(), lines);
    // Exactly 10 must not stream, so the limit is exclusive, and -15 shows that direction counts,
    // not just magnitude. The expected states alternate, so a state left over from the previous
    // speed would fail.
    const std::pair<float, bool> speeds[] = {{12.0f, true}, {10.0f, false}, {10.5f, true}, {-15.0f, false}};
    for (auto [speed, streams] : speeds) {
        body->SetVelocity({0, 0, speed});
        test.Frame();
        EXPECT_EQ(lines->emissionEnabled, streams) << "at " << speed << " m/s";
    }
}

}  // namespace
