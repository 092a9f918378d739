/*
 * Starts a real race in a GameScene and compares the figure's animation state and height with what
 * the player's body is doing. The first test throws the body upwards and follows the figure from
 * Idle to Jump and back. The second lays water over the lane and swaps the oar for the shoes,
 * checking that the figure sinks by waterSink and comes up again.
 */
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "racers/PlayerBehaviour.h"
#include "racers/RacerPose.h"
#include "session/Tutorial.h"
#include "tests/support/GameScene.h"

namespace {
RacerPose& PoseOf(PlayerBehaviour& player) {
    RacerPose* pose = player.GetComponent<RacerPose>();
    EXPECT_NE(pose, nullptr);
    return *pose;
}

TEST(RacerPoseTest, TheFigureJumpsWhileTheBodyTouchesNothingAndRunsOnOnceItLands) {
    GameScene s;
    s.StartRace();
    PlayerBehaviour& player = *PlayerBehaviour::Instance();
    RacerPose& pose = PoseOf(player);
    EXPECT_EQ(pose.figure->currentState(), "Idle");
    EXPECT_FALSE(pose.airborne());

    // Thrown up as a trampoline would.
    player.mainRb->SetVelocity(player.mainRb->velocity() + glm::vec3(0, 9, 0));
    // After 0.05 s the body is off the ground but the figure still runs; 0.25 s later, 0.3 s after
    // the throw, it has to be in the jump.
    s.RunFor(0.05);
    EXPECT_EQ(pose.figure->currentState(), "Idle") << "a moment off the ground is no jump";
    s.RunFor(0.25);
    EXPECT_TRUE(pose.airborne());
    EXPECT_EQ(pose.figure->currentState(), "Jump");

    s.RunUntil([&] { return !pose.airborne(); }, 5.0);
    // The figure gets one more frame to follow once airborne() has turned false.
    s.Frame();
    EXPECT_EQ(pose.figure->currentState(), "Idle") << "landed";
}

TEST(RacerPoseTest, OnTheOarTheFigureSitsInTheWaterAndRisesOutOfItOnShoes) {
    GameScene s;
    s.StartRace();
    // The list's first level teaches the axe in slow motion, which would stretch the timings.
    for (Tutorial* volume : s.scene().FindObjectsOfType<Tutorial>()) volume->gameObject()->SetActive(false);
    PlayerBehaviour& player = *PlayerBehaviour::Instance();
    RacerPose& pose = PoseOf(player);
    glm::vec3 standing = pose.figure->transform().localPosition();
    // A sheet of water over the lane, its top a little above the ground, for 300 m ahead.
    glm::vec3 at = player.transform().position();
    GameObject* water = s.scene().CreateObject("Water");
    water->SetTag("Water");
    // The box is 1 m high and centred at -0.45, so its top lies at 0.05; along the lane it reaches
    // from 10 m behind the player to 290 m ahead.
    water->transform().SetPosition({at.x, -0.45f, at.z + 140.0f});
    water->AddComponent<BoxCollider>()->SetSize({3, 1, 300});
    player.currentToolSwitch->Toolswitch(4);
    s.RunFor(2.0);
    EXPECT_NEAR(pose.sink(), pose.waterSink, 0.02f);
    EXPECT_NEAR(pose.figure->transform().localPosition().y, standing.y - pose.waterSink, 0.02f);
    EXPECT_FALSE(pose.airborne());

    player.currentToolSwitch->Toolswitch(0);
    s.RunFor(1.0);
    EXPECT_NEAR(pose.sink(), 0.0f, 0.02f) << "shoes walk on it";
    EXPECT_NEAR(pose.figure->transform().localPosition().y, standing.y, 0.02f);
}
}  // namespace
