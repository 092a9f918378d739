#include <gtest/gtest.h>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "tests/digging/DigFixture.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// A racer as the game builds one: an upright capsule that cannot tip over, driven forward at a
// held speed in every step.
Rigidbody* Racer(PhysicsRig& rig, const std::string& name, glm::vec3 position) {
    GameObject* object = rig.Make(name, position);
    auto* capsule = object->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.0f;
    auto* body = object->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->constraints.freezeRotationX = body->constraints.freezeRotationY =
        body->constraints.freezeRotationZ = true;
    auto* drive = object->AddComponent<StepDriver>();
    drive->onStep = [body] { body->SetVelocity({0.0f, 0.0f, 3.0f}); };
    return body;
}

}  // namespace

class DigTunnelPhysicsTest : public ::testing::TestWithParam<bool> {};

// The slab stands across two lanes, its face at z 0 and 1 m deep. A tunnel is cut in the first
// lane in the frame before its racer would touch the face: that racer runs through it, the other
// one is stopped by the uncut ground. The same with the collider rebuilt as one whole mesh.
TEST_P(DigTunnelPhysicsTest, ARacerPassesThroughACutTunnelAndUncutGroundStopsTheOther) {
    PhysicsRig rig;
    TrunkSetup setup;
    setup.resolutionX = 10;
    setup.resolutionY = 4;
    setup.blockSize = 0.5f;
    setup.depth = 1.0f;
    DestructibleTrunk* trunk = MakeTrunk(rig.scene(), setup);
    trunk->collider->buildByParts = GetParam();
    RuntimeCircleClipper* brush = MakeBrush(rig.scene(), 1.4f, 16);

    Rigidbody* through = Racer(rig, "Through", {1.25f, 0.8f, -1.0f});
    Rigidbody* stopped = Racer(rig, "Stopped", {3.75f, 0.8f, -1.0f});
    rig.Steps(1);
    int guard = 0;
    while (through->position().z + 0.3f < -0.03f && ++guard < 200) rig.Steps(1);
    ASSERT_LT(guard, 200);
    Cut(*trunk, *brush, {1.25f, 0.8f});
    rig.Steps(1);
    EXPECT_GT(through->position().z, -0.3f) << "the tunnel is open in the very next step";

    rig.Steps(150);
    EXPECT_GT(through->position().z, 2.0f) << "through the tunnel";
    EXPECT_NEAR(through->position().x, 1.25f, 0.01f);
    EXPECT_NEAR(through->position().y, 0.8f, 0.01f);
    EXPECT_LT(stopped->position().z, -0.25f) << "held up at the face";
    EXPECT_GT(stopped->position().z, -0.35f);

    // Ground that is filled back in closes the tunnel again for the next racer.
    Cut(*trunk, *brush, {1.25f, 0.8f}, ClipType::Add);
    Rigidbody* next = Racer(rig, "Next", {1.25f, 0.8f, -1.0f});
    rig.Steps(150);
    EXPECT_LT(next->position().z, -0.25f);
}

INSTANTIATE_TEST_SUITE_P(Colliders, DigTunnelPhysicsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InParts" : "WholeMesh"; });

TEST(MeshColliderPartsTest, PartsMustFollowEachOtherOverTheWholeTriangleList) {
    PhysicsRig rig;
    auto* collider = rig.Make("Mesh", {0, 0, 0})->AddComponent<MeshCollider>();
    std::vector<glm::vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    std::vector<int> t = {0, 1, 2, 1, 3, 2};
    collider->SetMesh(v, t, {{0, 3}, {3, 0}, {3, 3}});
    EXPECT_EQ(collider->parts().size(), 3u);
    for (const std::vector<MeshColliderPart>& bad : {std::vector<MeshColliderPart>{{0, 3}},
                                                     {{0, 3}, {4, 2}},
                                                     {{0, 2}, {2, 4}},
                                                     {{3, 3}, {0, 3}},
                                                     {{0, 9}}})
        EXPECT_THROW(collider->SetMesh(v, t, bad), std::invalid_argument);
    EXPECT_EQ(collider->parts().size(), 3u) << "a refused mesh leaves the last one";
    collider->SetMesh(v, t);
    EXPECT_TRUE(collider->parts().empty());
}
