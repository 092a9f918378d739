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
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.0f);
    auto* body = object->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(RigidbodyConstraints::Upright());
    auto* drive = object->AddComponent<StepDriver>();
    drive->onStep = [body] { body->SetVelocity({0.0f, 0.0f, 3.0f}); };
    return body;
}

}  // namespace

class DigTunnelPhysicsTest : public ::testing::TestWithParam<bool> {};

// A slab along the lane, laid like a dig section's trunks: a trunk turned to yaw 270 under a holder at
// the lane's right edge, 10 m long, 2 m high and 3 m deep across the lane. A tunnel is cut into
// its first half: the racer runs in and is stopped by the uncut ground at its end; the rest is
// cut and it runs on in the next step and out at the far end. The same with the collider built
// again as one whole mesh.
TEST_P(DigTunnelPhysicsTest, ARacerRunsThroughTheCutTunnelAndIsStoppedByUncutGround) {
    PhysicsRig rig;
    GameObject* holder = rig.Make("Slab", {1.5f, 0.0f, 0.0f});
    TrunkSetup setup;
    setup.resolutionX = 20;
    setup.resolutionY = 4;
    setup.blockSize = 0.5f;
    setup.depth = 3.0f;
    setup.yaw = 270.0f;
    setup.parent = holder;
    DestructibleTrunk* trunk = MakeTrunk(rig.scene(), setup);
    trunk->collider->SetBuildByParts(GetParam());
    RuntimeCircleClipper* brush = MakeBrush(rig.scene(), 1.4f, 16);
    // The brush along the lane: plane x is the trunk's origin plus the distance along it.
    auto bore = [&](float from, float to) {
        for (float z = from; z <= to + 1e-4f; z += 0.1f) Cut(*trunk, *brush, {1.5f + z, 0.8f});
    };
    bore(-1.0f, 5.0f);

    Rigidbody* racer = Racer(rig, "Racer", {0.0f, 0.8f, -1.5f});
    rig.Steps(600);
    EXPECT_GT(racer->position().z, 4.5f) << "in the tunnel";
    EXPECT_LT(racer->position().z, 5.8f) << "held up by the uncut ground";
    EXPECT_NEAR(racer->position().y, 0.8f, 0.01f);

    // Rays see what the racer meets: the uncut ground ahead of it, the slab's front above the
    // tunnel.
    RaycastHit hit;
    const std::uint32_t walls = 1u << 4;
    ASSERT_TRUE(rig.world().Raycast({0.0f, 0.8f, 2.0f}, {0, 0, 1}, 20.0f, walls, &hit));
    EXPECT_NEAR(hit.point.z, 5.7f, 0.05f);
    EXPECT_EQ(hit.collider, trunk->collider);
    ASSERT_TRUE(rig.world().Raycast({0.0f, 1.8f, -2.0f}, {0, 0, 1}, 20.0f, walls, &hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);

    float held = racer->position().z;
    bore(5.1f, 11.0f);
    rig.Steps(1);
    EXPECT_GT(racer->position().z, held + 0.01f) << "the rest of the tunnel is open in the very next step";
    rig.Steps(300);
    EXPECT_GT(racer->position().z, 11.0f) << "out at the far end";
    EXPECT_FALSE(rig.world().Raycast({0.0f, 0.8f, -2.0f}, {0, 0, 1}, 20.0f, walls, &hit));

    // Ground filled back in closes the tunnel again for the next racer.
    for (float z = -1.0f; z <= 11.0f; z += 0.1f) Cut(*trunk, *brush, {1.5f + z, 0.8f}, ClipType::Add);
    Rigidbody* next = Racer(rig, "Next", {0.0f, 0.8f, -1.5f});
    rig.Steps(300);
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
