/*
 * Checks how bodies answer forces, how body and Transform poses are carried to each other, how
 * tweens drive kinematic bodies, and whether a simulation repeats itself. Each test builds its own
 * PhysicsRig, so it starts with a fresh engine, and then alternates between asking something of a
 * body and running a counted number of steps. Since a step is 1/128 s and a frame runs one step,
 * expected speeds and distances can be worked out by hand: a speed of 2 over 8 steps covers 0.125.
 * Gravity is switched off wherever it would blur such a sum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTweens.h"
#include "platform/tween/Tween.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// The axes are compared one by one with a non-fatal check, so a failure shows which of them are
// off, and by how much, instead of stopping at the first.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what = {}) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " axis " << i;
}

TEST(RigidbodyForces, EachForceModeChangesTheVelocityByItsOwnRuleInTheNextStep) {
    const glm::vec3 push(3.0f, -1.0f, 2.0f);
    const float mass = 2.0f;
    struct Case {
        ForceMode mode;
        glm::vec3 expected;
    };
    // With mass 2 the x part of the push, 3, becomes 3 / 2 / 128 = 0.0117 for Force, 3 / 128 =
    // 0.0234 for Acceleration, 1.5 for Impulse and 3 for VelocityChange. A mass other than 1 is
    // needed to tell Force from Acceleration and Impulse from VelocityChange.
    const std::vector<Case> cases = {
        {ForceMode::Force, push / mass * kStep},
        {ForceMode::Acceleration, push * kStep},
        {ForceMode::Impulse, push / mass},
        {ForceMode::VelocityChange, push},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsRig rig;
        Rigidbody* body = rig.Ball("Ball", {0, 0, 0}, 0.5f, false);
        body->SetMass(mass);
        rig.Steps(1);
        body->AddForce(push, c.mode);
        EXPECT_EQ(body->velocity(), glm::vec3(0.0f)) << "nothing changes before the step";
        rig.Steps(1);
        if (c.mode == ForceMode::VelocityChange)
            EXPECT_EQ(body->velocity(), push) << "a velocity change of v gives exactly v";
        else
            ExpectNear(body->velocity(), c.expected, 1e-6f);
        // No new push is given before this step. A force that was not cleared would count twice
        // here, and Force would reach 0.0234 instead of 0.0117.
        rig.Steps(1);
        ExpectNear(body->velocity(), c.expected, 1e-6f, "a push lasts one step");
    }
}

TEST(RigidbodyForces, AKinematicBodyAndAFrozenAxisIgnoreForcesAndVelocities) {
    PhysicsRig rig;
    Rigidbody* rail = rig.Ball("Rail", {0, 0, 0}, 0.5f, false);
    RigidbodyConstraints rails;
    rails.freezePositionY = true;
    rail->SetConstraints(rails);
    // The post keeps its gravity, so its unchanged position at the end also shows that a kinematic
    // body does not fall.
    Rigidbody* post = rig.Ball("Post", {5, 0, 0});
    post->SetKinematic(true);
    rig.Steps(1);
    rail->AddForce({1, 1, 1}, ForceMode::VelocityChange);
    post->AddForce({1, 1, 1}, ForceMode::VelocityChange);
    post->SetVelocity({4, 4, 4});
    rig.Steps(10);
    ExpectNear(rail->velocity(), {1, 0, 1}, 1e-6f);
    EXPECT_EQ(rail->position().y, 0.0f);
    // The new velocity replaces all three parts: x and z become 0 and the frozen y drops the 3. It
    // is read back at once, so the constraint must already apply when the velocity is set, not
    // first in the next step.
    rail->SetVelocity({0, 3, 0});
    EXPECT_EQ(rail->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(post->position(), glm::vec3(5, 0, 0));
}

TEST(RigidbodyForces, ExplosionForceFallsOffWithDistanceAndStopsAtTheRadius) {
    PhysicsRig rig;
    struct Target {
        float x;
        float expectedSpeed;  // impulse 10, radius 5, mass 1
    };
    // The falloff is linear, 1 - distance / radius. At distance 3 of radius 5 that leaves 10 * 0.4
    // = 4, at 4.5 it leaves 1, and at 6 the target is out of reach and gets nothing instead of a
    // pull backwards.
    const std::vector<Target> targets = {{1, 8}, {3, 4}, {4.5f, 1}, {6, 0}};
    std::vector<Rigidbody*> bodies;
    // Each target gets its own row at z = 10 * x, and its explosion goes off at x = 0 of the same
    // row. The distance is then x alone, and the push points straight along x.
    for (const Target& t : targets)
        bodies.push_back(rig.Ball("At" + std::to_string(t.x), {t.x, 0, 10 * t.x}, 0.1f, false));
    Rigidbody* lifted = rig.Ball("Lifted", {0, 0, -20}, 0.1f, false);
    Rigidbody* pushed = rig.Ball("Pushed", {0, 0, -40}, 0.1f, false);
    pushed->SetMass(4);
    rig.Steps(1);
    for (size_t i = 0; i < targets.size(); ++i)
        bodies[i]->AddExplosionForce(10, {0, 0, 10 * targets[i].x}, 5, 0, ForceMode::Impulse);
    lifted->AddExplosionForce(10, {-2, 0, -20}, 5, 1, ForceMode::Impulse);
    pushed->AddExplosionForce(10, {-1, 0, -40}, 5, 0, ForceMode::Force);
    rig.Steps(1);
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(targets[i].x);
        ExpectNear(bodies[i]->velocity(), {targets[i].expectedSpeed, 0, 0}, 1e-5f);
    }
    // Pushed from a point 1 below the explosion: up and away, with the falloff of the real distance 2.
    ExpectNear(lifted->velocity(), glm::normalize(glm::vec3(2, 1, 0)) * 6.0f, 1e-5f);
    // Distance 1 of 5 leaves 10 * 0.8 = 8. In Force mode that is divided by the mass 4 and lasts
    // one step, so the speed is 2 / 128 = 0.0156.
    ExpectNear(pushed->velocity(), {10 * 0.8f / 4 * kStep, 0, 0}, 1e-6f);
}

TEST(RigidbodyMotion, AKinematicBodyDoesNotFallUntilItIsMadeDynamic) {
    PhysicsRig rig;
    Rigidbody* ball = rig.Ball("Ball", {0, 5, 0});
    ball->SetKinematic(true);
    rig.Steps(60);
    EXPECT_EQ(ball->position(), glm::vec3(0, 5, 0));
    EXPECT_EQ(ball->transform().position(), glm::vec3(0, 5, 0));

    ball->SetKinematic(false);
    rig.Steps(64);  // half a second
    EXPECT_LT(ball->velocity().y, -4.0f);
    // Free fall over half a second covers 1.226, so the ball should be near 3.774. Adding up the
    // fall in steps gives about 0.02 more than the formula, which the tolerance leaves room for.
    EXPECT_NEAR(ball->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_EQ(ball->transform().position(), ball->position()) << "the body drives its Transform";
}

TEST(RigidbodyMotion, GameCodeMovingATransformTeleportsTheBodyAndKeepsItsVelocity) {
    PhysicsRig rig;
    Rigidbody* ball = rig.Ball("Ball", {0, 0, 0}, 0.5f, false);
    ball->SetVelocity({0, 0, 2});
    rig.Steps(8);
    EXPECT_NEAR(ball->position().z, 2.0f * 8 * kStep, 1e-5f);

    ball->transform().SetPosition({5, 5, 5});
    rig.Steps(1);
    // The step after the teleport moves the ball on by 2 / 128, so the new place is where motion
    // continues from. A body that ignored the written Transform would still be near z = 0.14.
    ExpectNear(ball->position(), {5, 5, 5 + 2 * kStep}, 1e-5f);
    ExpectNear(ball->velocity(), {0, 0, 2}, 1e-6f);

    // A static collider follows its parent, too.
    GameObject* section = rig.Make("Section", {0, 0, 0});
    rig.Box("Wall", {0, 0, 10}, {1, 1, 1}, section);
    RaycastHit hit;
    ASSERT_TRUE(rig.world().Raycast({0, 0, -5}, {0, 0, 1}, kInfinity, kAllLayers, &hit));
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
    // The parent is moved and the ray cast again with no step in between, so the query itself has
    // to see the new pose. The wall's near face goes from z = 9.5 to 12.5, which from z = -5 makes
    // 14.5 and then 17.5.
    section->transform().SetPosition({0, 0, 3});
    ASSERT_TRUE(rig.world().Raycast({0, 0, -5}, {0, 0, 1}, kInfinity, kAllLayers, &hit));
    EXPECT_NEAR(hit.distance, 17.5f, 1e-4f);
}

TEST(RigidbodyMotion, ABodyUnderAnotherMovingBodyIsWrittenBackWhereBulletHasIt) {
    // Each body moves on its own in Bullet; written back, the lower one must land in its world
    // place under its parent's new pose, not its old one.
    PhysicsRig rig;
    Rigidbody* cart = rig.Ball("Cart", {0, 0, 0}, 0.5f, false);
    Rigidbody* rider = rig.Ball("Rider", {3, 0, 0}, 0.5f, false);
    rider->transform().SetParent(&cart->transform(), true);
    cart->SetVelocity({0, 0, 2});
    rider->SetVelocity({0, 2, 0});
    rig.Steps(8);
    ExpectNear(cart->transform().position(), {0, 0, 2.0f * 8 * kStep}, 1e-5f);
    // Cart and rider each cover 0.125, one along z and the other along y. The rider's world z must
    // stay 0 although its parent went to 0.125. If the parent's motion were added to its own, z
    // would read 0.125 here.
    ExpectNear(rider->transform().position(), {3, 2.0f * 8 * kStep, 0}, 1e-5f);
    ExpectNear(rider->transform().position(), rider->position(), 1e-5f);
}

// A body whose one box sits where the body is uses the box itself; when the box's object moves
// off the body's place, the body carries it where it went.
TEST(RigidbodyMotion, ABodysOnlyBoxMovedOffTheBodyIsHitWhereItWent) {
    PhysicsRig rig;
    GameObject* holder = rig.Make("Holder", {0, 0, 10});
    auto* body = holder->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    BoxCollider* box = rig.Box("Box", {0, 0, 0}, {1, 1, 1}, holder);
    RaycastHit hit;
    ASSERT_TRUE(rig.world().Raycast({0, 0, -5}, {0, 0, 1}, kInfinity, kAllLayers, &hit));
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
    EXPECT_EQ(hit.collider.get(), box);
    // The body stays at z = 10 while its box goes to 13, so the offset between them has to be
    // taken up by the body's shape. The hit must still name the same body afterwards.
    box->transform().SetLocalPosition({0, 0, 3});
    rig.Steps(1);
    ASSERT_TRUE(rig.world().Raycast({0, 0, -5}, {0, 0, 1}, kInfinity, kAllLayers, &hit));
    EXPECT_NEAR(hit.distance, 17.5f, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), body);
}

// Also for a body that slept through the steps before: the step that wakes it applies the drag.
TEST(RigidbodyMotion, DragSlowsTheBodyByItsRule) {
    for (bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "woken from sleep" : "new");
        PhysicsRig rig;
        Rigidbody* ball = rig.Ball("Ball", {0, 0, 0}, 0.5f, false);
        ball->drag = 2.0f;
        if (asleep) {
            rig.Steps(1);
            ball->Sleep();
            rig.Steps(3);
            // Without this the second round could pass with a body that never slept, and would
            // then test the same thing as the first.
            ASSERT_TRUE(ball->IsSleeping());
        }
        ball->SetVelocity({10, 0, 0});
        rig.Steps(1);
        // The rule divides by 1 + drag * step: 10 / 1.015625 = 9.8462. Multiplying by 1 - drag *
        // step would give 9.8438, which the tolerance is tight enough to reject.
        EXPECT_NEAR(ball->velocity().x, 10.0f / (1.0f + 2.0f * kStep), 1e-5f);
    }
}

TEST(RigidbodyTweens, PhysicsMovesAndRotationsDriveAKinematicBodyInThePhysicsStep) {
    PhysicsRig rig;
    Rigidbody* platform = rig.Ball("Platform", {0, 0, 0});
    platform->SetKinematic(true);
    bool back = false;
    // The way back starts from the first leg's completion callback, so the two legs run one after
    // the other, at 4 units a second each. At 0.5 s the platform is at 2, at 1.1 s it is back down
    // to 3.6, and at 2.1 s both legs are over.
    PhysicsTweens::Move(*platform, {0, 0, 4}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        PhysicsTweens::Move(*platform, {0, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            back = true;
        });
    });
    rig.test.RunFor(0.5);
    EXPECT_NEAR(platform->position().z, 2.0f, 0.1f);
    rig.test.RunFor(0.6);
    EXPECT_NEAR(platform->position().z, 4.0f - 0.1f * 4.0f, 0.1f) << "on its way back";
    rig.test.RunFor(1.0);
    EXPECT_TRUE(back);
    ExpectNear(platform->position(), {0, 0, 0}, 1e-5f, "a chain of legs does not drift");
    ExpectNear(platform->transform().position(), {0, 0, 0}, 1e-5f);

    PhysicsTweens::Rotate(*platform, {0, 90, 0}, 0.5f);
    rig.test.RunFor(0.6);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // above 0.9999 means the two are less than about 1.7 degrees apart.
    EXPECT_GT(std::fabs(glm::dot(platform->rotation(), Transform::EulerToQuat({0, 90, 0}))), 0.9999f);
    PhysicsTweens::Rotate(*platform, {0, 0, 30}, 0.5f, RotateMode::LocalAxisAdd);
    rig.test.RunFor(0.6);
    // The added turn stands on the right because it is about the platform's own z axis, after the
    // quarter turn it already has. The other order would turn it about the world's z axis.
    glm::quat expected = Transform::EulerToQuat({0, 90, 0}) * Transform::EulerToQuat({0, 0, 30});
    EXPECT_GT(std::fabs(glm::dot(platform->transform().rotation(), expected)), 0.9999f);
}

TEST(RigidbodyTweens, AMovingKinematicBodyPushesADynamicOne) {
    PhysicsRig rig;
    rig.Ground();
    Rigidbody* pusher = rig.Ball("Pusher", {0, 0.5f, 0});
    pusher->SetKinematic(true);
    Rigidbody* crate = rig.Ball("Crate", {1.5f, 0.5f, 0});
    PhysicsTweens::Move(*pusher, {4, 0.5f, 0}, 1.0f).SetEase(Ease::Linear);
    rig.test.RunFor(1.2);
    // The pusher ends at x = 4 and both balls have radius 0.5, so a crate still touching it has
    // its center at 5. One that was passed through would be left near its start at 1.5.
    EXPECT_GT(crate->position().x, 4.5f) << "it was shoved along, not passed through";
}

// A small pile and a racer-like body: the same build must give the same poses, step for step.
std::vector<float> RunPile() {
    PhysicsRig rig;
    rig.Ground();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject* box =
            rig.Make("Box" + std::to_string(i), {0.3f * (i % 3), 0.6f + 1.1f * i, 0.2f * (i % 2)});
        box->transform().SetLocalEulerAngles({7.0f * i, 11.0f * i, 0});
        box->AddComponent<BoxCollider>();
        bodies.push_back(box->AddComponent<Rigidbody>());
    }
    GameObject* racer = rig.Make("Racer", {3, 1, -5});
    racer->AddComponent<CapsuleCollider>();
    // The tools are colliders on child objects, so the racer's one body is made of a capsule and
    // five boxes.
    for (int t = 0; t < 5; ++t)
        rig.Box("Tool" + std::to_string(t), {0.2f * t, -0.8f, 0.3f}, {0.2f, 0.2f, 0.4f}, racer);
    Rigidbody* body = racer->AddComponent<Rigidbody>();
    body->SetVelocity({0, 0, 6});
    bodies.push_back(body);
    rig.Steps(400);
    std::vector<float> state;
    for (Rigidbody* b : bodies) {
        glm::vec3 p = b->position();
        glm::quat r = b->rotation();
        state.insert(state.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w});
    }
    return state;
}

TEST(RigidbodyDeterminism, TheSameBuildGivesTheSamePosesAfterManySteps) {
    std::vector<float> first = RunPile();
    std::vector<float> second = RunPile();
    // The floats are compared exactly, because a tiny difference in one step can grow into a
    // different pile. A NaN in a pose would fail as well, since it does not equal itself.
    EXPECT_EQ(first, second);
}

}  // namespace
