/*
 * Drives small scenes step by step and compares what each ContactLog recorded: trigger events as
 * enter, stay and exit, solid contacts as hit and unhit. Most tests follow one pattern, which is
 * to build a rig, attach the logs before the first step, advance a fixed number of steps and then
 * compare the trail. Trails are compared whole where possible, so an extra or repeated event fails
 * as surely as a missing one. The later tests change colliders, layers or activity between steps
 * and check that open contacts end, survive or begin as they should.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

using Trail = std::vector<std::string>;

// One enter, a stay in every step after it, one exit, all on consecutive steps.
void ExpectOnePass(const ContactLog& log, const std::string& other) {
    // Stops here on a short log, since front() and back() below need entries. ASSERT leaves only
    // this function, and the calling test goes on.
    ASSERT_GE(log.entries.size(), 4u) << "expected enter, stays and exit with " << other;
    EXPECT_EQ(log.entries.front().kind, "enter");
    EXPECT_EQ(log.entries.back().kind, "exit");
    EXPECT_EQ(log.Count("enter"), 1);
    EXPECT_EQ(log.Count("exit"), 1);
    for (size_t i = 0; i < log.entries.size(); ++i) {
        EXPECT_EQ(log.entries[i].other, other);
        // Entry i must fall in step first + i. That rules out both a skipped step and two events
        // in the same step, so the exit comes right after the last stay.
        EXPECT_EQ(log.entries[i].step, log.entries.front().step + static_cast<long>(i))
            << "entry " << i << " (" << log.entries[i].kind << ") is not in the step after the one before";
    }
}

TEST(PhysicsTriggers, ABodyPassingThroughAVolumeEntersOnceStaysEveryStepAndExitsOnce) {
    struct Case {
        const char* name;
        std::function<Rigidbody*(PhysicsRig&)> make;
    };
    // Each ball starts clear of the volume and has to leave it within 180 steps. The kinematic one
    // moves 0.05 a step from x = -3 and ends near x = 6. With radius 0.5 it overlaps the volume,
    // which spans -2 to 2, while its centre is between -2.5 and 2.5, or about 100 steps.
    const std::vector<Case> cases = {
        {"falling under gravity",
         [](PhysicsRig& rig) {
             return rig.Ball("Ball", {0, 3, 0});
         }},
        {"pushed sideways",
         [](PhysicsRig& rig) {
             Rigidbody* ball = rig.Ball("Ball", {-3, 0, 0}, 0.5f, false);
             ball->SetVelocity({6, 0, 0});
             return ball;
         }},
        {"kinematic, moved step by step",
         [](PhysicsRig& rig) {
             Rigidbody* ball = rig.Ball("Ball", {-3, 0, 0});
             ball->SetKinematic(true);
             // The driver moves the ball once per physics step, so the motion does not depend on
             // how steps are grouped into frames.
             PhysicsRig::Add<StepDriver>(ball)->onStep = [ball] {
                 ball->MovePosition(ball->position() + glm::vec3(0.05f, 0, 0));
             };
             return ball;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsRig rig;
        BoxCollider* volume = rig.Volume("Volume", {0, 0, 0}, {4, 1, 4});
        auto* volumeLog = PhysicsRig::Add<ContactLog>(volume);
        Rigidbody* ball = c.make(rig);
        auto* ballLog = PhysicsRig::Add<ContactLog>(ball);
        rig.Steps(180);
        ExpectOnePass(*volumeLog, "Ball");
        ExpectOnePass(*ballLog, "Volume");
        // ExpectOnePass checks the first and last kinds and the spacing but does not look at the
        // kinds in between, so the stays are counted here.
        EXPECT_GT(volumeLog->Count("stay"), 5);
    }
}

TEST(PhysicsTriggers, AChildTriggerMovesWithItsBodyAndReportsToTheBodysObjectToo) {
    PhysicsRig rig;
    GameObject* racer = rig.Make("Racer", {0, 0, 0});
    racer->AddComponent<CapsuleCollider>();
    Rigidbody* body = racer->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    BoxCollider* shoe = rig.Box("Shoe", {0, -2, 0}, {0.4f, 0.2f, 0.6f}, racer);
    shoe->SetTrigger(true);
    // The patch spans z from 3 to 5 at the shoe's height. The shoe, 0.3 long to either side of its
    // centre, overlaps it from z = 2.7 to 5.3, well before the run ends at 10.
    BoxCollider* patch = rig.Volume("Patch", {0, -2, 4}, {2, 0.5f, 2});
    auto* racerLog = racer->AddComponent<ContactLog>();
    auto* shoeLog = PhysicsRig::Add<ContactLog>(shoe);
    auto* patchLog = PhysicsRig::Add<ContactLog>(patch);
    body->SetVelocity({0, 0, 5});
    rig.Steps(256);
    ExpectOnePass(*shoeLog, "Patch");
    ExpectOnePass(*racerLog, "Patch");
    // The patch hears the child collider's name and not the body's, although the body's object is
    // told about the patch as well.
    ExpectOnePass(*patchLog, "Shoe");
    // Covering 10 units at speed 5 takes 2 seconds, so the 256 steps are 1/128 s each.
    EXPECT_NEAR(shoe->transform().position().z, 10.0f, 1e-3f);
}

TEST(PhysicsTriggers, AColliderLeavingTheWorldEndsItsContactsWithOneExit) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody& ball, ContactLog& volumeLog)> leave;
        Trail volumeAfter;
        Trail ballAfter;
        bool comesBack = false;  // reactivating the ball brings it back in
    };
    // Whether a stay comes before the exit depends on when the change takes hold. Deactivating or
    // disabling works at once, so the next event is the exit. Destroy waits for the end of the
    // frame, so one more step reports a stay first. A deactivated ball hears nothing itself,
    // whereas a ball that only lost its collider or body is still active and gets its own exit.
    const std::vector<Case> cases = {
        {"ball deactivated",
         [](Rigidbody& ball, ContactLog&) { ball.gameObject()->SetActive(false); },
         {"exit Ball"},
         {},
         true},
        {"ball destroyed at the end of the frame",
         [](Rigidbody& ball, ContactLog&) { Destroy(ball.gameObject()); },
         {"stay Ball", "exit Ball"},
         {}},
        {"ball's collider disabled",
         [](Rigidbody& ball, ContactLog&) { ball.GetComponent<SphereCollider>()->SetEnabled(false); },
         {"exit Ball"},
         {"exit Volume"}},
        {"ball's body disabled: the collider stays as a static one and a static pair is no pair",
         [](Rigidbody& ball, ContactLog&) { ball.SetEnabled(false); },
         {"exit Ball"},
         {"exit Volume"}},
        {"volume destroyed at the end of the frame",
         [](Rigidbody&, ContactLog& volume) { Destroy(volume.gameObject()); },
         {},
         {"stay Volume", "exit Volume"}},
        {"ball deactivated by the volume's stay callback",
         [](Rigidbody& ball, ContactLog& volume) {
             GameObject* object = ball.gameObject();
             // The object pointer is captured by value because the callback runs in a later step,
             // after this lambda has returned.
             volume.react = [object](const std::string& kind, Collider&) {
                 if (kind == "stay") object->SetActive(false);
             };
         },
         {"stay Ball", "exit Ball"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsRig rig;
        BoxCollider* volume = rig.Volume("Volume", {0, 0, 0}, {4, 4, 4});
        auto* volumeLog = PhysicsRig::Add<ContactLog>(volume);
        Rigidbody* ball = rig.Ball("Ball", {0, 0, 0}, 0.5f, false);
        auto* ballLog = PhysicsRig::Add<ContactLog>(ball);
        rig.Steps(3);
        ASSERT_EQ(volumeLog->Trail(), (Trail{"enter Ball", "stay Ball", "stay Ball"}));
        // Some rows destroy the ball or the volume together with its log. The Refs let the checks
        // below skip a log that is gone, where the raw pointers would dangle.
        Ref<ContactLog> volumeRef(volumeLog), ballRef(ballLog);
        // The entries of the first three steps are dropped, so the expected trails begin with the
        // change itself.
        volumeLog->entries.clear();
        ballLog->entries.clear();

        c.leave(*ball, *volumeLog);
        rig.Steps(5);
        if (volumeRef) {
            EXPECT_EQ(volumeRef->Trail(), c.volumeAfter);
        }
        if (ballRef) {
            EXPECT_EQ(ballRef->Trail(), c.ballAfter);
        }
        // The ball is used through its raw pointer here, so this flag fits only rows that leave it
        // alive. The log was not cleared after the exit, which is why the trail starts with it.
        if (c.comesBack) {
            ball->gameObject()->SetActive(true);
            rig.Steps(2);
            EXPECT_EQ(volumeRef->Trail(), (Trail{"exit Ball", "enter Ball", "stay Ball"}))
                << "it comes back in";
        }
    }
}

TEST(PhysicsTriggers, AThrowingCallbackIsLoggedAndTheOtherComponentsStillHearIt) {
    PhysicsRig rig;
    BoxCollider* volume = rig.Volume("Volume", {0, 0, 0}, {4, 4, 4});
    // The first log throws while the event is being handed out. The second sits on the same object
    // and must still get its enter, and the stay of the next step must follow as usual.
    PhysicsRig::Add<ContactLog>(volume)->throwOn = "enter";
    auto* second = PhysicsRig::Add<ContactLog>(volume);
    rig.Ball("Ball", {0, 0, 0}, 0.5f, false);
    rig.Steps(2);
    EXPECT_EQ(second->Trail(), (Trail{"enter Ball", "stay Ball"}));
    EXPECT_TRUE(rig.test.log().Contains("OnTriggerEnter on \"Volume\": log refuses enter"));
}

// A cart whose only collider is its child wheel, dropped onto the ground.
struct CartDrop {
    // Members are initialised in the order they are declared, and each line uses earlier ones: the
    // rig makes the ground and the cart, and the cart carries the body and the wheel. Reordering
    // them would read pointers that are not set yet.
    PhysicsRig rig;
    BoxCollider* ground = rig.Ground();
    GameObject* cart = rig.Make("Cart", {0, 2, 0});
    Rigidbody* body = cart->AddComponent<Rigidbody>();
    SphereCollider* wheel = rig.Make("Wheel", {0.5f, 0, 0}, cart)->AddComponent<SphereCollider>();
    ContactLog* cartLog = cart->AddComponent<ContactLog>();
    ContactLog* wheelLog = PhysicsRig::Add<ContactLog>(wheel);
    ContactLog* groundLog = PhysicsRig::Add<ContactLog>(ground);

    // The wheel sits half a unit off the cart's centre, so an unconstrained cart would tip over
    // it. The constraint keeps the wheel at x = 0.5, which the contact checks rely on.
    CartDrop() { body->SetConstraints(RigidbodyConstraints::Upright()); }
};

TEST(PhysicsContacts, ASolidContactIsReportedOncePerPairWithItsPointsToBothObjectsAndTheBody) {
    CartDrop drop;
    drop.rig.Steps(200);

    ASSERT_EQ(drop.wheelLog->Trail(), (Trail{"hit Ground"}))
        << "one enter while it rests, however many points";
    EXPECT_EQ(drop.cartLog->Trail(), (Trail{"hit Ground"})) << "the body's object hears its child's contacts";
    EXPECT_EQ(drop.groundLog->Trail(), (Trail{"hit Wheel"}));

    const Collision& hit = drop.wheelLog->entries[0].collision;
    EXPECT_EQ(hit.collider(), drop.ground);
    EXPECT_EQ(hit.thisCollider(), drop.wheel);
    EXPECT_EQ(hit.rigidbody(), nullptr) << "the ground is static";
    ASSERT_GE(hit.contactCount(), 1);
    const ContactPoint& point = hit.GetContact(0);
    EXPECT_NEAR(point.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(point.point.x, 0.5f, 0.05f);
    // The normal points from the other collider toward the one that hears the report. The ground's
    // copy of the same contact is therefore flipped, in its normal as well as in its relative
    // velocity.
    EXPECT_GT(glm::dot(point.normal, glm::vec3(0, 1, 0)), 0.99f) << "from the ground toward the wheel";
    EXPECT_LE(point.separation, 0.01f);
    // Relative velocity is the other side's minus one's own. The ground stands still and the wheel
    // falls, so the wheel sees 0 - (-v), a positive y, and the ground sees the negative.
    EXPECT_GT(hit.relativeVelocity().y, 3.0f) << "the ground's velocity minus the falling wheel's";
    // Valid indices end at contactCount() - 1; the count itself is already out of range and
    // throws.
    EXPECT_THROW(hit.GetContact(hit.contactCount()), std::out_of_range);

    const Collision& seenByGround = drop.groundLog->entries[0].collision;
    EXPECT_EQ(seenByGround.rigidbody(), drop.body);
    EXPECT_EQ(seenByGround.gameObject(), drop.wheel->gameObject());
    EXPECT_LT(glm::dot(seenByGround.GetContact(0).normal, glm::vec3(0, 1, 0)), -0.99f);
    EXPECT_LT(seenByGround.relativeVelocity().y, -3.0f);

    EXPECT_NEAR(drop.wheel->transform().position().y, 0.5f, 0.03f) << "the child collider carries the body";
    EXPECT_NEAR(drop.wheel->transform().position().x, 0.5f, 1e-3f);

    // Lifting the cart clear of the ground ends the pair. The closing report still names the other
    // object but carries no points.
    drop.cart->transform().SetPosition({0, 5, 0});
    drop.rig.Steps(3);
    EXPECT_EQ(drop.wheelLog->Trail(), (Trail{"hit Ground", "unhit Ground"}));
    EXPECT_EQ(drop.groundLog->Trail(), (Trail{"hit Wheel", "unhit Wheel"}));
    EXPECT_EQ(drop.wheelLog->entries.back().collision.contactCount(), 0);
}

TEST(PhysicsContacts, EachChildOfABodyHasItsOwnContactWithOnlyItsOwnPoints) {
    // Two box feet under one body land together: the body's shape holds both, and Bullet finds
    // their points in one go.
    PhysicsRig rig;
    rig.Ground();
    GameObject* cart = rig.Make("Cart", {0, 1, 0});
    cart->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::Upright());
    BoxCollider* left = rig.Box("Left", {-1, 0, 0}, {0.5f, 0.5f, 0.5f}, cart);
    BoxCollider* right = rig.Box("Right", {1, 0, 0}, {0.5f, 0.5f, 0.5f}, cart);
    auto* cartLog = cart->AddComponent<ContactLog>();
    rig.Steps(200);
    ASSERT_EQ(cartLog->Count("hit"), 2) << "one contact per foot";
    EXPECT_EQ(cartLog->Count("unhit"), 0);
    for (const ContactLog::Entry& e : cartLog->entries) {
        if (e.kind != "hit") continue;
        const Collider* foot = e.collision.thisCollider();
        ASSERT_TRUE(foot == left || foot == right);
        float x = foot == left ? -1.0f : 1.0f;
        EXPECT_GE(e.collision.contactCount(), 3) << "a foot landing flat";
        for (const ContactPoint& p : e.collision.contacts()) {
            // The feet are centred at x = -1 and 1 and reach 0.25 to each side. A tolerance of 0.3
            // takes in a foot's own corners and rejects a point of the other foot, at least 1.5
            // away.
            EXPECT_NEAR(p.point.x, x, 0.3f) << "a point of the other foot";
            EXPECT_GT(p.normal.y, 0.99f) << "from the ground toward the foot";
        }
    }
}

TEST(PhysicsContacts, ABoxLandingFlatIsOneContactWithSeveralPoints) {
    PhysicsRig rig;
    rig.Ground();
    GameObject* crate = rig.Make("Crate", {0, 1, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    auto* log = crate->AddComponent<ContactLog>();
    rig.Steps(200);
    ASSERT_EQ(log->Trail(), (Trail{"hit Ground"}));
    // A flat box could touch with four corners, but only three are asked for, enough to show a
    // face resting and not an edge.
    EXPECT_GE(log->entries[0].collision.contactCount(), 3);
    for (const ContactPoint& p : log->entries[0].collision.contacts()) EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
}

TEST(PhysicsContacts, ChildCollidersResizedOrRemovedAtRunTimeRebuildTheBodyWithoutBreakingItsContacts) {
    CartDrop drop;
    // The tool is a trigger, so it can grow into the ground without lifting the cart, and the
    // wheel stays the only collider that carries weight.
    BoxCollider* tool = drop.rig.Box("Tool", {-0.5f, 0, 0}, {0.2f, 0.2f, 0.2f}, drop.cart);
    tool->SetTrigger(true);
    drop.rig.Steps(200);
    ASSERT_EQ(drop.cartLog->Trail(), (Trail{"hit Ground"}));

    // The tool grows in over a few steps, as a switched-to tool does.
    for (int i = 1; i <= 10; ++i) {
        // The scale runs from 2 to 11 on a box of size 0.2. Its centre rests at about y = 0.5, so
        // it reaches the ground around scale 5, when half its height is 0.5, and overlaps it from
        // then on.
        tool->transform().SetLocalScale(glm::vec3(1.0f + i));
        drop.rig.Steps(1);
    }
    RaycastHit hit;
    glm::vec3 toolAt = tool->transform().position();
    // The ray asks for triggers too, since the tool is one. At scale 11 the half depth is 0.1 * 11
    // = 1.1, so from 5 units away the hit is at 3.9, which proves the query sees the last size.
    ASSERT_TRUE(
        drop.rig.world().Raycast(toolAt + glm::vec3(0, 0, -5), {0, 0, 1}, kInfinity, kAllLayers, &hit, true));
    EXPECT_EQ(hit.collider, tool);
    EXPECT_NEAR(hit.distance, 5.0f - 0.1f * 11, 1e-3f);
    EXPECT_EQ(drop.cartLog->Count("enter"), 1) << "the grown tool reaches the ground";
    EXPECT_EQ(drop.cartLog->Count("hit"), 1) << "rebuilding the body keeps its ground contact";
    EXPECT_EQ(drop.cartLog->Count("unhit"), 0);
    EXPECT_NEAR(drop.wheel->transform().position().y, 0.5f, 0.03f);

    // The wheel's own log goes with its object, so the end of the ground contact is read from the
    // cart's log.
    Destroy(drop.wheel->gameObject());
    drop.rig.Steps(60);
    EXPECT_EQ(drop.cartLog->Count("hit"), 1);
    EXPECT_EQ(drop.cartLog->Count("unhit"), 1) << "the wheel was its only solid";
    EXPECT_LT(drop.body->position().y, 0.0f) << "nothing holds the cart up now";
}

TEST(PhysicsContacts, OnlyPairsWithSomethingMovingAreReported) {
    PhysicsRig rig;
    rig.Ground();
    BoxCollider* staticVolume = rig.Volume("StaticVolume", {0, 0.5f, 0}, {2, 2, 2});
    auto* staticLog = PhysicsRig::Add<ContactLog>(staticVolume);
    Rigidbody* lift = rig.Ball("Lift", {0, 0.5f, 0});
    lift->SetKinematic(true);
    auto* liftLog = PhysicsRig::Add<ContactLog>(lift);
    rig.Steps(3);
    // The volume reaches down to y = -0.5 and overlaps the ground as well. Comparing the whole
    // trail shows that this static pair never produced an event.
    EXPECT_EQ(staticLog->Trail(), (Trail{"enter Lift", "stay Lift", "stay Lift"}))
        << "a kinematic body fires triggers";
    EXPECT_EQ(liftLog->Count("hit"), 0) << "but a kinematic body has no solid contacts with static ground";
    EXPECT_EQ(staticLog->Count("hit"), 0) << "and static colliders never meet";
}

// The ground and a trigger volume share layer 9, and two balls fall toward both. One ignored layer
// pair must switch off solid and trigger contacts alike for the ghost, while the solid ball beside
// it passes the volume and lands.
TEST(PhysicsLayers, IgnoredLayerPairsNeitherCollideNorTrigger) {
    PhysicsRig rig;
    BoxCollider* ground = rig.Ground();
    ground->gameObject()->SetLayer(9);
    BoxCollider* volume = rig.Volume("Volume", {0, 2.5f, 0}, {20, 1, 20});
    volume->gameObject()->SetLayer(9);
    auto* volumeLog = PhysicsRig::Add<ContactLog>(volume);
    Rigidbody* ghost = rig.Ball("Ghost", {-2, 4, 0});
    ghost->gameObject()->SetLayer(8);
    auto* ghostLog = PhysicsRig::Add<ContactLog>(ghost);
    Rigidbody* solid = rig.Ball("Solid", {2, 4, 0});
    solid->gameObject()->SetLayer(10);
    auto* solidLog = PhysicsRig::Add<ContactLog>(solid);

    rig.world().IgnoreLayerCollision(8, 9);
    // The rule has no direction: set as (8, 9), it reads back as (9, 8). Layers run from 0 to 31,
    // so 32 is refused.
    EXPECT_TRUE(rig.world().GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(rig.world().GetIgnoreLayerCollision(8, 10));
    EXPECT_THROW(rig.world().IgnoreLayerCollision(8, 32), std::out_of_range);

    rig.Steps(180);
    EXPECT_LT(ghost->position().y, -1.0f) << "fell through the ground";
    EXPECT_TRUE(ghostLog->entries.empty());
    EXPECT_NEAR(solid->position().y, 0.5f, 0.03f);
    EXPECT_EQ(solidLog->Count("hit"), 1);
    EXPECT_EQ(volumeLog->Count("enter"), 1);
    EXPECT_EQ(volumeLog->Count("exit"), 1);
    // The ghost falls through the same volume, so each entry is checked by name and not just by
    // count.
    for (const ContactLog::Entry& e : volumeLog->entries) EXPECT_EQ(e.other, "Solid");

    // Changed while they touch: the pair ends and the ball drops.
    rig.world().IgnoreLayerCollision(10, 9);
    rig.Steps(120);
    EXPECT_LT(solid->position().y, -1.0f);
    EXPECT_EQ(solidLog->Trail().back(), "unhit Ground");
}

TEST(PhysicsLayers, ALayerChangeAtRunTimeTakesEffectAtTheNextStep) {
    PhysicsRig rig;
    BoxCollider* ground = rig.Ground();
    rig.world().IgnoreLayerCollision(3, 4);
    Rigidbody* ball = rig.Ball("Ball", {0, 0.5f, 0});
    ball->gameObject()->SetLayer(3);
    rig.Steps(60);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.03f);
    // The rule for layers 3 and 4 has stood since the start, but it did not apply while the ground
    // was on another layer. Only the layer changes here, and the pair that is already touching
    // must be filtered again for the ball to fall.
    ground->gameObject()->SetLayer(4);
    rig.Steps(60);
    EXPECT_LT(ball->position().y, 0.0f);
}

}  // namespace
