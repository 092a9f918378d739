/*
 * Checks what moves a racer forward or changes the pace of the game: tool contacts, the held speed
 * of the shoes, trampolines, exit boosters, the camera follow switch and the time scale. Many
 * tests call the contact hooks directly with a tagged collider and then advance one physics step,
 * because a set speed shows at once while a force shows only after a step. Others let real bodies
 * meet real volumes. The held speed rests on a shared count: shoe and oar triggers raise and lower
 * it, and SpeedBoost drains it and acts on it while it is positive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/resources/Resources.h"
#include "racers/ChangeYFollow.h"
#include "racers/SpeedBoost.h"
#include "racers/SpeedBosst2.h"
#include "racers/SpeedBosstTrigger.h"
#include "racers/TimeSwitch.h"
#include "racers/ToolSpeedBoost.h"
#include "racers/TrambolinScript.h"
#include "session/CameraManager.h"
#include "session/GameControl.h"
#include "tests/racers/RacerFixture.h"

namespace {

// Length of a physics step at normal speed. A force of 150 on a body of mass 1 adds 1 m/s in one
// such step, which is how the expected speeds below are worked out.
constexpr float kStep = 1.0f / 150.0f;

class SpeedTest : public RacerWorld {
protected:
    // A tagged static collider far from everything: handed to the contact hooks directly.
    Collider& Surface(const std::string& tag) {
        // Each new surface lies 10 m below the last one, at -100, -110, -120 and so on, so they
        // touch neither the racer nor each other.
        GameObject* surface = MakeVolume(
            tag, glm::vec3(0, -100.0f - static_cast<float>(surfaces_++) * 10.0f, 0), glm::vec3(1), false);
        return *surface->GetComponent<BoxCollider>();
    }
    // One frame holding exactly one physics step (frames of 1/60 s leave half a step over).
    void Step() { test.engine().Frame(kStep); }

    TestRacer MakeRunner(const std::function<void(TestRacer&)>& configure = {}) {
        return MakeRacer<CharacterBehaviour>("Runner", "Player", glm::vec3(0), [&](TestRacer& r) {
            // Added before the configure callback runs, so the callback can already fetch the
            // SpeedBoost and hand it to a trigger.
            r.root->AddComponent<SpeedBoost>()->playerRb = r.body;
            if (configure) configure(r);
        });
    }
    // A runner 3 m over a sheet of ground, its shoe a small kinematic trigger at its feet that
    // feeds its held speed.
    TestRacer MakeShoeRunnerOverGround() {
        // The top of the ground is at y = -0.5. The shoe's box reaches from 0.4 to 0.8 below the
        // tool's origin, so it is clear of the ground until a test lowers the runner.
        MakeVolume("ground", glm::vec3(0, -1, 0), glm::vec3(20, 1, 20), false);
        return MakeRunner([](TestRacer& r) {
            GameObject* shoe = r.tool(0);
            shoe->SetTag("shoe");
            auto* box = shoe->AddComponent<BoxCollider>();
            box->SetTrigger(true);
            box->SetCenter(glm::vec3(0, -0.6f, 0));
            box->SetSize(glm::vec3(0.4f));
            shoe->AddComponent<SpeedBosstTrigger>()->script = r.root->GetComponent<SpeedBoost>();
            shoe->GetComponent<Rigidbody>()->SetKinematic(true);
            r.root->transform().SetPosition(glm::vec3(0, 3, 0));
        });
    }

private:
    int surfaces_ = 0;
};

struct ContactCase {
    ToolSpeedBoost::Tool tool;
    const char* tag;
    // Empty means that entering must leave the forward speed as it was.
    std::optional<float> forwardSpeed;  // set on enter
    float enterForce;                   // pushed forward on enter
    float stayForce;                    // pushed forward on every step while it stays
};

// The test's speedBoost of 3 is multiplied by 200 for a hammer entering a wall and by 100 for an
// oar entering water, and is used as it is for an axe on a log. The 600 of the hammer adds 600 /
// 150 = 4 m/s in one step, while a stay force of 3 adds just 0.02 m/s.
TEST_F(SpeedTest, ToolContactsSetTheForwardSpeedOrPushByToolAndSurface) {
    using Tool = ToolSpeedBoost::Tool;
    TestRacer r = MakeRunner();
    auto& boost = *r.tool(2)->AddComponent<ToolSpeedBoost>();
    boost.playerRb = r.body;
    boost.speedBoost = glm::vec3(0, 0, 3);
    boost.axeToGroundBoost = 6;
    boost.hammerToGroundBoost = 7;
    boost.pickAxeToGroundBoost = 8;
    boost.oarToGroundBoost = 9;
    test.Frame();
    r.racer->ChangeCanPlay(true);

    const ContactCase cases[] = {
        {Tool::Hammer, "wall", {}, 600, 3}, {Tool::Hammer, "ground", 7, 0, 0},
        {Tool::Hammer, "Brick", 7, 0, 0},   {Tool::Hammer, "log", {}, 0, 0},
        {Tool::Axe, "log", {}, 3, 3},       {Tool::Axe, "ground", 6, 0, 0},
        {Tool::Axe, "wall", {}, 0, 0},      {Tool::PickAxe, "ground", 8, 0, 0},
        {Tool::PickAxe, "wall", {}, 0, 0},  {Tool::PickAxe, "Water", {}, 0, 0},
        {Tool::Oar, "Water", {}, 300, 3},   {Tool::Oar, "ground", 9, 0, 0},
        {Tool::Oar, "log", {}, 0, 0},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.tool)) + " on " + c.tag);
        Collider& surface = Surface(c.tag);
        boost.tool = c.tool;
        // The body is coming down, so the hammer's rule against pushing a rising racer does not
        // apply. Sideways and vertical speed are not zero, to show that entering leaves both
        // alone.
        r.body->SetVelocity(glm::vec3(1, -2, 4));
        boost.OnTriggerEnter(surface);
        ExpectNear(r.body->velocity(), glm::vec3(1, -2, c.forwardSpeed.value_or(4.0f)));
        // Read after the enter hook: a speed it set is already included, and the next step shows
        // the force alone.
        float before = r.body->velocity().z;
        Step();
        EXPECT_NEAR(r.body->velocity().z - before, c.enterForce * kStep, 1e-4f);
        before = r.body->velocity().z;
        boost.OnTriggerStay(surface);
        Step();
        EXPECT_NEAR(r.body->velocity().z - before, c.stayForce * kStep, 1e-4f);
    }
}

// The swinging hammer meets a wall several times during one hop: a racer still rising from the
// last push is not pushed again, one standing or coming down is.
TEST_F(SpeedTest, AHammerPushesARacerOffAWallOnlyWhenItIsNotStillRising) {
    TestRacer r = MakeRunner();
    auto& boost = *r.tool(2)->AddComponent<ToolSpeedBoost>();
    boost.playerRb = r.body;
    boost.speedBoost = glm::vec3(0, 0, 3);
    boost.tool = ToolSpeedBoost::Tool::Hammer;
    test.Frame();
    r.racer->ChangeCanPlay(true);
    Collider& wall = Surface("wall");
    // The limit lies between 0.5 and 0.6 m/s upwards: at 0.5 the racer still counts as standing
    // and goes from 4 to 8 m/s forward, at 0.6 it gets no push.
    for (auto [upward, pushed] :
         {std::pair{0.0f, true}, {0.5f, true}, {-3.0f, true}, {0.6f, false}, {4.0f, false}}) {
        SCOPED_TRACE(upward);
        r.body->SetVelocity(glm::vec3(0, upward, 4));
        boost.OnTriggerEnter(wall);
        Step();
        EXPECT_NEAR(r.body->velocity().z - 4.0f, pushed ? 600 * kStep : 0.0f, 1e-4f);
    }
}

// One pairing of tags: own is the tool part that carries the trigger, other is the surface it
// meets, and counted is what the contact adds to the count.
struct CounterCase {
    const char* own;
    const char* other;
    float counted;
};

TEST_F(SpeedTest, ContactCounterCountsShoesOnGroundAndLogsAndTheOarInWater) {
    TestRacer r = MakeRunner();
    auto& speed = *r.root->GetComponent<SpeedBoost>();
    auto& trigger = *r.tool(0)->AddComponent<SpeedBosstTrigger>();
    trigger.script = &speed;
    const CounterCase cases[] = {{"shoe", "ground", 1}, {"shoe", "log", 1},       {"oar", "Water", 1},
                                 {"shoe", "Water", 0},  {"oar", "ground", 0},     {"shoe", "wall", 0},
                                 {"oar", "log", 0},     {"Untagged", "ground", 0}};
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(std::string(c.own) + " on " + c.other);
        // The same trigger is retagged for each case, which works only because the tag is read at
        // the contact and not stored beforehand.
        r.tool(0)->SetTag(c.own);
        Collider& surface = Surface(c.other);
        // Starting from 5 shows that a contact adds to the count instead of setting it. No frame
        // runs between enter and exit, so the drain cannot disturb the numbers.
        speed.count = 5;
        trigger.OnTriggerEnter(surface);
        EXPECT_FLOAT_EQ(speed.count, 5 + c.counted);
        trigger.OnTriggerExit(surface);
        EXPECT_FLOAT_EQ(speed.count, 5);
    }
}

TEST_F(SpeedTest, HeldSpeedLiftsASlowRacerTo15AndPressesItDownButLeavesAFastOneAlone) {
    TestRacer r = MakeRunner();
    auto& speed = *r.root->GetComponent<SpeedBoost>();
    test.Frame();
    r.racer->ChangeCanPlay(true);

    r.body->SetVelocity(glm::vec3(0, 0, 20));
    // Set once for both steps: each step drains only 0.02, so the count is still positive when the
    // slow racer is tested.
    speed.count = 1;
    Step();
    ExpectNear(r.body->velocity(), glm::vec3(0, 0, 20));

    r.body->SetVelocity(glm::vec3(2, 0, 5));
    Step();
    // Sideways speed stays at 2 and forward speed is raised from 5 to 15. The downward force of 30
    // acts for one step and adds 0.2 m/s divided by the mass.
    ExpectNear(r.body->velocity(), glm::vec3(2, -30.0f * kStep / r.body->mass(), 15));
}

TEST_F(SpeedTest, CounterDrainsAtThreePerScaledSecondAndRecoversFromMinusOne) {
    TestRacer r = MakeRunner();
    auto& speed = *r.root->GetComponent<SpeedBoost>();
    test.Frame();
    Time::SetTimeScale(0.5f);
    // The step length is halved along with the time scale, otherwise only 75 steps would fit into
    // a real second.
    Time::SetFixedDeltaTime(0.5f * kStep);
    speed.count = 1;
    long steps = test.engine().physicsStepCount();
    test.Frames(12);
    steps = test.engine().physicsStepCount() - steps;
    EXPECT_NEAR(static_cast<double>(steps), 30.0, 1.0) << "150 steps per real second in slow motion";
    // Each step drains 3 * 0.5 / 150 = 0.01. The 12 frames last 0.2 s and hold about 30 steps, so
    // the count goes from 1 to about 0.7.
    EXPECT_NEAR(speed.count, 1.0f - 3.0f * 0.5f * kStep * static_cast<float>(steps), 1e-4f);

    // A count below zero is set back to 0 within a frame, so the next contact starts from 0 and is
    // not swallowed by the deficit.
    speed.count = -1;
    test.Frame();
    EXPECT_EQ(speed.count, 0.0f);
}

TEST_F(SpeedTest, SingleShoeContactHoldsTheSpeedForAThirdOfASecondAtMost) {
    TestRacer r = MakeShoeRunnerOverGround();
    auto& speed = *r.root->GetComponent<SpeedBoost>();
    test.RunFor(0.3);  // the shoes have grown to full size
    r.racer->ChangeCanPlay(true);
    // Must follow ChangeCanPlay(true), which turns the tool bodies dynamic and would undo an
    // earlier setting.
    r.tools->tools[0].toolRb->SetKinematic(true);  // the shoe rides with the racer in this build

    r.root->transform().SetPosition(glm::vec3(0, 0.1f, 0));
    // Two steps give the new contact time to be counted and then to act on the speed.
    test.engine().Frame(2 * kStep);
    EXPECT_GT(speed.count, 0.9f);
    EXPECT_GE(r.body->velocity().z, 15.0f - 1e-3f);

    // A count of 1 lasts 1/3 s at a drain of 3 per second, so after 0.4 s it is used up although
    // the shoe has not left the ground.
    test.RunFor(0.4);
    EXPECT_EQ(speed.count, 0.0f) << "drained while the shoe still touches";
    // Well below the held speed of 15, so a hold that was still active would show in the very next
    // step.
    r.body->SetVelocity(glm::vec3(0, 0, 3));
    Step();
    EXPECT_NEAR(r.body->velocity().z, 3.0f, 1e-3f);

    // Lifting the runner ends the contact. The leave takes 1 from a count that is already 0, and
    // the step after it brings the -1 back to 0.
    r.root->transform().SetPosition(glm::vec3(0, 5, 0));
    Step();
    EXPECT_EQ(speed.count, -1.0f) << "a leave after the drain";
    Step();
    EXPECT_EQ(speed.count, 0.0f);
}

// A shoe put away while it is down hears no leave: it takes its contacts back itself, so the
// held speed ends with the switch instead of pushing the next tool's racer on for a while.
TEST_F(SpeedTest, SwitchingAwayFromTheShoesWhileOneIsDownEndsTheHeldSpeed) {
    TestRacer r = MakeShoeRunnerOverGround();
    auto& speed = *r.root->GetComponent<SpeedBoost>();
    test.RunFor(0.3);
    r.racer->ChangeCanPlay(true);
    r.tools->tools[0].toolRb->SetKinematic(true);
    r.root->transform().SetPosition(glm::vec3(0, 0.1f, 0));
    test.engine().Frame(2 * kStep);
    // Without a counted contact the check after the switch would pass for no reason, so the test
    // stops here if there is none.
    ASSERT_GT(speed.count, 0.9f);

    r.tools->Toolswitch(1);
    // The count is already 0 when Toolswitch returns. Left to the drain, the remaining count would
    // hold the speed for about another 0.3 s.
    EXPECT_EQ(speed.count, 0.0f);
    r.body->SetVelocity(glm::vec3(0, 0, 3));
    Step();
    EXPECT_NEAR(r.body->velocity().z, 3.0f, 1e-3f) << "the put-away shoe still holds the speed";
}

TEST_F(SpeedTest, TrampolineLaunchClearsSidewaysSpeed) {
    MakeVolume("Tranbolin", glm::vec3(0, 0, 3), glm::vec3(4, 4, 1), true);
    TestRacer r =
        MakeRunner([](TestRacer& r) { r.root->AddComponent<TrambolinScript>()->_playerRigidbody = r.body; });
    test.Frame();
    r.racer->ChangeCanPlay(true);
    r.body->SetVelocity(glm::vec3(4, 0, 8));
    // The volume's near face is at z = 2.5, so at 8 m/s the runner meets it well within 0.4 s. It
    // has then drifted sideways by little more than 1 m and is still inside the 4 m width.
    test.RunFor(0.4);
    ExpectNear(r.body->velocity(), glm::vec3(0, 30, 11));
    EXPECT_EQ(test.log().Count("info: hey"), 1);
}

TEST_F(SpeedTest, ExitBoosterPushesOnceThenReopensAfterTheCooldownOrHalfASecond) {
    GameControl& control = *scene().CreateObject("Control")->AddComponent<GameControl>();
    TestRacer r = MakeRunner();
    auto& booster = *r.root->AddComponent<SpeedBosst2>();
    booster.playerRb = r.body;
    booster.GroundspeedBoost = glm::vec3(0, 0, 150);
    booster.WaterspeedBoost = glm::vec3(0, 0, 300);
    test.Frame();
    r.racer->ChangeCanPlay(true);
    Collider& ground = Surface("ground");
    Collider& water = Surface("Water");

    // The booster reopens after the shorter of the cooldown and 0.5 s: 0.3 s in the first pass,
    // 0.5 s in the second.
    for (float cooldown : {0.3f, 2.0f}) {
        SCOPED_TRACE(cooldown);
        control.speedBoostCooldown = cooldown;
        r.body->SetVelocity(glm::vec3(0));
        booster.OnTriggerExit(Surface("wall"));
        EXPECT_TRUE(booster.canBoost) << "other surfaces do nothing";
        booster.OnTriggerExit(ground);
        // The first exit has closed the booster, so this one adds nothing. The ground push alone
        // gives 150 / 150 = 1 m/s; with the water push it would be 3.
        booster.OnTriggerExit(water);
        Step();
        EXPECT_NEAR(r.body->velocity().z, 1.0f, 1e-4f) << "one push, then closed";
        double reopened = test.RunUntil([&] { return booster.canBoost; }, 3.0);
        EXPECT_NEAR(reopened, std::min(cooldown, 0.5f), 0.05);
        r.body->SetVelocity(glm::vec3(0));
        booster.OnTriggerExit(water);
        Step();
        EXPECT_NEAR(r.body->velocity().z, 2.0f, 1e-4f);
        // Outlasts the longer cooldown of 2 s, so nothing left over from this pass can reopen the
        // booster during the next one.
        test.RunFor(2.5);
    }
}

TEST_F(SpeedTest, CameraFollowSwitchActsForThePlayerOnly) {
    auto& camera = *scene().CreateObject("Camera")->AddComponent<CameraManager>();
    // Set before the first frame, in which the switch takes over the camera's value as the regular
    // one to return to.
    camera._followSpeedy = 0.3f;
    auto& follow = *MakeVolume("Untagged", glm::vec3(0), glm::vec3(1), true)->AddComponent<ChangeYFollow>();
    follow.boostedYfollow = 0.9f;
    test.Frame();
    EXPECT_FLOAT_EQ(follow.regularYfollow, 0.3f);
    follow.changeYFollow(Surface("enemy"));
    EXPECT_FLOAT_EQ(camera._followSpeedy, 0.3f);
    Collider& player = Surface("Player");
    follow.changeYFollow(player);
    EXPECT_FLOAT_EQ(camera._followSpeedy, 0.9f);
    // An enemy leaving the volume must not end the boost while the player is still inside.
    follow.changeYFollowBack(Surface("enemy"));
    EXPECT_FLOAT_EQ(camera._followSpeedy, 0.9f);
    follow.changeYFollowBack(player);
    EXPECT_FLOAT_EQ(camera._followSpeedy, 0.3f);
}

// As a section binds it: the relay of the volume calls the switch on the same object with the
// collider that enters or leaves.
TEST_F(SpeedTest, CameraFollowSwitchBoundInARelayActsAsThePlayerPassesThroughTheVolume) {
    auto& camera = *scene().CreateObject("Camera")->AddComponent<CameraManager>();
    camera._followSpeedy = 0.3f;
    // Builds the event entry that the relay reads from the template. The ref "volume" matches the
    // id given to the object below, so the call lands on the ChangeYFollow beside the relay.
    auto bound = [](const char* method) {
        return nlohmann::json::array(
            {{{"target", {{"ref", "volume"}}}, {"component", "ChangeYFollow"}, {"method", method}}});
    };
    TemplateRef volume = MakeTemplate(
        "FollowVolume", {{"name", "FollowVolume"},
                         {"id", "volume"},
                         {"components",
                          {{{"type", "BoxCollider"}, {"fields", {{"size", {3, 2, 2}}, {"isTrigger", true}}}},
                           {{"type", "ChangeYFollow"}, {"fields", {{"boostedYfollow", 0.9}}}},
                           {{"type", "CollisionEventsSender"},
                            {"fields",
                             {{"onTriggerEnter", bound("changeYFollow")},
                              {"onTriggerExit", bound("changeYFollowBack")}}}}}}});
    Instantiate(volume, glm::vec3(0, 0, 5));
    GameObject* player = MakeVolume("Player", glm::vec3(0), glm::vec3(1), false);
    auto* body = player->AddComponent<Rigidbody>();
    // Without gravity the player flies straight along z. The volume spans z = 4 to 6 and the
    // player is 1 m deep, so it is inside from 3.5 to 6.5, and the checks at 5 and 8 fall clearly
    // in and out.
    body->SetUseGravity(false);
    test.Frame();
    body->SetVelocity(glm::vec3(0, 0, 10));

    test.RunUntil([&] { return player->transform().position().z > 5.0f; }, 2.0);
    EXPECT_FLOAT_EQ(camera._followSpeedy, 0.9f) << "inside the volume";
    test.RunUntil([&] { return player->transform().position().z > 8.0f; }, 2.0);
    EXPECT_FLOAT_EQ(camera._followSpeedy, 0.3f) << "out again";
    // A binding that failed would be reported in the log, so an error line fails the test even if
    // the camera values came out right.
    for (const std::string& line : test.log().lines())
        EXPECT_EQ(line.rfind("error: ", 0), std::string::npos) << line;
}

class TimeSwitchTest : public ::testing::Test {
protected:
    TimeSwitch& Make(const std::function<void(TimeSwitch&)>& configure) {
        GameObject* object = test.scene().CreateObject("Time");
        // The object stays inactive while its fields are set, so that TimeSwitch starts with the
        // configured values and not with its defaults.
        object->SetActive(false);
        TimeSwitch& time = *object->AddComponent<TimeSwitch>();
        configure(time);
        object->SetActive(true);
        return time;
    }
    TestEngine test;
};

struct TargetCase {
    float target;
    // Expected changeSpeed 0.2 s into a ramp that lasts 1 s.
    float rateHalfWay;
};

TEST_F(TimeSwitchTest, ChangeTargetRampsTheRateAlongTheSpeedUpCurveOnlyForAHigherTarget) {
    TimeSwitch& time = Make([](TimeSwitch& t) {
        t.StartVal = 0.5f;
        t.FasterTime = {0, 10};
        // A constant curve gives the same rate wherever the ramp is sampled: 0.25 of the range 0
        // to 10 is 2.5, and the slow curve's 0.75 gives 7.5. The rate thus tells which curve was
        // used.
        t.fasterCurve = AnimationCurve::Constant(0.25f);
        t.timeToFaster = 1.0f;
        t.SlowTime = {0, 10};
        t.SlowTimeCurve = AnimationCurve::Constant(0.75f);
        t.timeToSlowTime = 1.0f;
    });
    test.Frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.5f * kStep);
    // From 0.5 to 0.8 is a rise and takes the faster curve. Asking for 0.8 again is no rise and
    // takes the slow one, as does the fall to 0.3. From there 0.6 is a rise again.
    for (TargetCase c :
         {TargetCase{0.8f, 2.5f}, TargetCase{0.8f, 7.5f}, TargetCase{0.3f, 7.5f}, TargetCase{0.6f, 2.5f}}) {
        SCOPED_TRACE(c.target);
        time.ChangeTarget(c.target);
        EXPECT_FLOAT_EQ(time.targetTime, c.target);
        test.RunFor(0.2);
        EXPECT_FLOAT_EQ(time.changeSpeed, c.rateHalfWay);
        // The ramp ends exactly on the upper rate of 10. The 2 s after it let the time scale
        // settle, so the next case starts from rest.
        test.RunUntil([&] { return time.changeSpeed == 10.0f; }, 10.0);
        test.RunFor(2.0);
    }
}

TEST_F(TimeSwitchTest, ZeroRampTimeJumpsToTheEndRate) {
    TimeSwitch& time = Make([](TimeSwitch& t) {
        t.SlowTime = {1, 4};
        t.timeToSlowTime = 0;
    });
    // Asking for the current target is no rise, so the SlowTime range applies. With a ramp time of
    // 0 the rate must be its end value of 4 before any frame has run.
    time.ChangeTarget(time.targetTime);
    EXPECT_FLOAT_EQ(time.changeSpeed, 4.0f) << "at once, inside ChangeTarget";
}

TEST_F(TimeSwitchTest, ScaleEasesToTheTargetAndPhysicsKeeps150StepsPerRealSecond) {
    TimeSwitch& time = Make([](TimeSwitch& t) {
        // Equal ends keep the rate at 3 for the whole ramp, so only the easing of the scale itself
        // is tested.
        t.SlowTime = {3, 3};
        t.StartVal = 1.0f;
    });
    test.Frame();
    time.ChangeTarget(0.4f);
    test.RunFor(0.1);
    EXPECT_LT(Time::timeScale(), 1.0f);
    EXPECT_GT(Time::timeScale(), 0.4f);
    test.RunFor(5.0);
    // Exact equality is meant: the scale must land on the target and not just creep towards it.
    EXPECT_EQ(Time::timeScale(), 0.4f);
    EXPECT_EQ(time.currentTime, 0.4f);
    EXPECT_NEAR(Time::fixedDeltaTime(), 0.4f * kStep, 0.005f * kStep);
    long steps = test.engine().physicsStepCount();
    test.RunFor(1.0);
    // The step keeps the length of the last eased scale, a few thousandths off the target.
    EXPECT_NEAR(static_cast<double>(test.engine().physicsStepCount() - steps), 150.0, 3.0);

    // Two calls without a frame in between cover both directions, to StartVal and on to
    // ChangeValue, so the choice must depend on the target and not on how far the scale has moved.
    time.Change();
    EXPECT_FLOAT_EQ(time.targetTime, 1.0f) << "toggles back to the start value";
    time.Change();
    EXPECT_FLOAT_EQ(time.targetTime, time.ChangeValue);
}

}  // namespace
