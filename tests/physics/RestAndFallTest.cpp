#include <gtest/gtest.h>

#include "tests/physics/PhysicsTestSupport.h"

// Loose pieces come to rest and sleep even against a kinematic block that stands still, and a
// body that falls far below everything that holds still stops there, out of its pairs.

namespace {

constexpr int kFourSeconds = 512;

TEST(PhysicsRest, LoosePiecesAgainstAStillKinematicBlockSleepAndItsMoveWakesThem) {
    PhysicsRig rig;
    rig.Ground();
    GameObject* block = rig.Box("Block", {0, 0.5f, 0}, {1, 1, 1})->gameObject();
    auto* blockBody = block->AddComponent<Rigidbody>();
    blockBody->SetKinematic(true);
    std::vector<Rigidbody*> pieces;
    for (float x : {1.0f, -1.0f}) {
        GameObject* piece = rig.Box("Piece", {x, 0.5f, 0}, {1, 1, 1})->gameObject();
        pieces.push_back(piece->AddComponent<Rigidbody>());
    }
    // Time enough for the block to fall asleep, and as much again for the pieces.
    rig.Steps(2 * 128 + 16);
    for (Rigidbody* piece : pieces) EXPECT_TRUE(piece->IsSleeping()) << "the still block keeps nobody awake";

    blockBody->MovePosition({0, 0.5f, 0.2f});
    rig.Steps(2);
    for (Rigidbody* piece : pieces) EXPECT_FALSE(piece->IsSleeping()) << "the block moved against them";
}

TEST(PhysicsFall, ABodyFarBelowEverythingStillStopsThereOutOfItsPairsUntilPutBackUp) {
    PhysicsRig rig;
    rig.Ground();  // its bottom at y = -1: bodies stop 30 m under it
    // Two balls falling side by side off the ground's edge, a volume on one over the other.
    Rigidbody* a = rig.Ball("A", {100, 0, 0});
    Rigidbody* b = rig.Ball("B", {101.2f, 0, 0});
    BoxCollider* volume = rig.Box("Volume", {0.6f, 0, 0}, {1, 1, 1}, a->gameObject());
    volume->SetTrigger(true);
    auto* log = PhysicsRig::Add<ContactLog>(volume);

    rig.Steps(2 * kFourSeconds);
    for (Rigidbody* body : {a, b}) {
        EXPECT_TRUE(body->IsSleeping());
        EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
        EXPECT_GT(body->position().y, -33.0f);
        EXPECT_LT(body->position().y, -31.0f);
    }
    ASSERT_EQ(log->Count("enter"), 1);
    ASSERT_EQ(log->Count("exit"), 1) << "the volume's pair ends where they stopped";
    EXPECT_EQ(log->entries.back().kind, "exit");

    // Pushed down there, it stays stopped; put back up by game code, it falls and meets again.
    float stopped = a->position().y;
    a->SetVelocity({0, -5, 0});
    rig.Steps(2);
    EXPECT_TRUE(a->IsSleeping());
    EXPECT_NEAR(a->position().y, stopped, 0.1f);
    EXPECT_EQ(log->Count("enter"), 1);
    // Nudged up a little, as the stopped pieces of a pile nudge each other, it stays stopped.
    a->transform().SetPosition({100, stopped + 0.6f, 0});
    a->WakeUp();
    rig.Steps(2);
    EXPECT_TRUE(a->IsSleeping());
    EXPECT_NEAR(a->position().y, stopped + 0.6f, 0.1f);
    a->transform().SetPosition({100, 0, 0});
    b->transform().SetPosition({101.2f, 0, 0});
    rig.Steps(8);
    EXPECT_FALSE(a->IsSleeping());
    EXPECT_LT(a->position().y, 0.0f);
    EXPECT_EQ(log->Count("enter"), 2);
    EXPECT_EQ(log->entries.back().kind, "stay");
}

TEST(PhysicsFall, WithNothingHoldingStillNothingFallsOut) {
    PhysicsRig rig;
    Rigidbody* ball = rig.Ball("Ball", {0, 0, 0});
    rig.Steps(kFourSeconds);
    EXPECT_LT(ball->position().y, -70.0f);
    EXPECT_FALSE(ball->IsSleeping());
}

}  // namespace
