/*
 * Checks that raycasts and sphere overlaps answer from the current state of the colliders:
 * filtered by layer mask, reach, trigger flag and body type, and up to date after a change,
 * without a physics step in between. A batch is the exception, since it keeps the state its first
 * query saw. The mesh tests swap ground geometry under rays and under a sleeping body, and the
 * last test builds a body from template data and reads it back through rays. Each test owns its
 * own PhysicsRig, so no world state is shared between them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RegisterPhysicsTypes.h"
#include "platform/resources/Resources.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// Returns the name of the collider hit, or an empty string on a miss, in which case `at` keeps its
// old value. The checks on point and normal hold only for rays that run along +z onto a face
// turned toward -z, so other directions need their own Raycast call.
std::string HitName(PhysicsWorld& world, glm::vec3 origin, glm::vec3 direction, float distance,
                    std::uint32_t mask, bool triggers, float* at = nullptr) {
    RaycastHit hit;
    if (!world.Raycast(origin, direction, distance, mask, &hit, triggers)) return "";
    if (at) *at = hit.distance;
    EXPECT_NEAR(hit.point.z, origin.z + hit.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    return hit.collider->gameObject()->name();
}

// Boxes of size 1 stand in a row along z, each on a layer of its own or behind a trigger, so that
// mask, reach and trigger flag each decide which one answers first. A front face lies half a unit
// before the centre: the box at z = 5 is hit at 4.5.
TEST(PhysicsQueries, ARaycastHitsTheNearestColliderOnTheMaskWithinItsReach) {
    PhysicsRig rig;
    rig.Volume("Mist", {0, 0, 2}, {1, 1, 1})->gameObject()->SetLayer(1);
    rig.Box("Near", {0, 0, 5}, {1, 1, 1})->gameObject()->SetLayer(1);
    rig.Box("Far", {0, 0, 10}, {1, 1, 1})->gameObject()->SetLayer(2);
    GameObject* crate = rig.Make("Crate", {0, 0, 15});
    crate->AddComponent<Rigidbody>()->SetKinematic(true);
    // The position is local to the crate, so the lid stands at z = 15. Layer 3 is set on the child
    // alone, which shows that the mask is matched against the collider's own object and not its
    // body's.
    rig.Box("Lid", {0, 0, 0}, {1, 1, 1}, crate)->gameObject()->SetLayer(3);

    struct Case {
        std::uint32_t mask;
        float reach;
        bool triggers;
        std::string expected;
        float distance;
    };
    // Reach 4 stops short of the nearest solid face at 4.5, so nothing is hit. With triggers on,
    // Mist at 1.5 comes before Near. The last row masks layers 2 and 3 with reach 12: Far at 9.5
    // is inside it, Lid at 14.5 is not.
    const std::vector<Case> cases = {
        {kAllLayers, kInfinity, false, "Near", 4.5f},  {1u << 2, kInfinity, false, "Far", 9.5f},
        {1u << 3, kInfinity, false, "Lid", 14.5f},     {kAllLayers, 4.0f, false, "", 0},
        {kAllLayers, kInfinity, true, "Mist", 1.5f},   {0, kInfinity, true, "", 0},
        {1u << 2 | 1u << 3, 12.0f, true, "Far", 9.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask) + " reach " + std::to_string(c.reach));
        float distance = -1;
        // The direction has length 2 on purpose. Distances still have to come out in world units,
        // 4.5 and not 2.25 for the nearest box, and the reach is measured the same way.
        EXPECT_EQ(HitName(rig.world(), {0, 0, 0}, {0, 0, 2}, c.reach, c.mask, c.triggers, &distance),
                  c.expected);
        if (!c.expected.empty()) {
            EXPECT_NEAR(distance, c.distance, 1e-4f);
        }
    }
    RaycastHit hit;
    ASSERT_TRUE(rig.world().Raycast({0, 0, 0}, {0, 0, 1}, kInfinity, 1u << 3, &hit));
    EXPECT_EQ(hit.rigidbody(), crate->GetComponent<Rigidbody>())
        << "a body's child collider reports its body";
    EXPECT_FALSE(rig.world().Raycast({0, 0, 0}, {0, 0, 0}, kInfinity)) << "no direction, no hit";

    auto names = [](const std::vector<Ref<Collider>>& found) {
        std::vector<std::string> out;
        for (const Ref<Collider>& c : found) out.push_back(c->gameObject()->name());
        return out;
    };
    EXPECT_EQ(names(rig.world().OverlapSphere({0, 0, 5}, 1)), (std::vector<std::string>{"Near"}));
    // The sphere covers z from 1 to 11, which touches Mist, Near and Far but not Lid, whose front
    // is at 14.5. The vectors are compared element by element, so the order of the results counts
    // too.
    EXPECT_EQ(names(rig.world().OverlapSphere({0, 0, 6}, 5, kAllLayers, true)),
              (std::vector<std::string>{"Mist", "Near", "Far"}));
    EXPECT_EQ(names(rig.world().OverlapSphere({0, 0, 6}, 5, 1u << 2)), (std::vector<std::string>{"Far"}));

    // A probe of the track leaves out what physics moves: a loose body with its solid and trigger
    // parts, never a static or kinematic one.
    GameObject* rock = rig.Make("Rock", {0, 2, 15});
    rock->AddComponent<Rigidbody>()->SetUseGravity(false);
    rig.Box("Stone", {0, 0, 0}, {1, 1, 1}, rock);
    rig.Box("Dust", {0, 0, 0}, {2, 2, 2}, rock)->SetTrigger(true);
    // The sphere spans y from -0.5 to 2.5 and so meets the lid, the stone and the dust. The final
    // argument of the next call, false, drops the parts of the loose rock and keeps the lid,
    // because its crate is still kinematic.
    EXPECT_EQ(names(rig.world().OverlapSphere({0, 1, 15}, 1.5f, kAllLayers, true)),
              (std::vector<std::string>{"Lid", "Stone", "Dust"}));
    EXPECT_EQ(names(rig.world().OverlapSphere({0, 1, 15}, 1.5f, kAllLayers, true, false)),
              (std::vector<std::string>{"Lid"}));
    crate->GetComponent<Rigidbody>()->SetKinematic(false);
    EXPECT_TRUE(rig.world().OverlapSphere({0, 1, 15}, 1.5f, kAllLayers, true, false).empty())
        << "a body let go by physics is left out from the next query on";
}

// The world looks again only at what changed since it last looked: every kind of change must
// reach it, however long the collider has stood as it was.
TEST(PhysicsQueries, AChangeToAColliderThatStoodStillIsSeenByTheNextQuery) {
    struct Case {
        std::string change;
        std::function<void(BoxCollider&, GameObject& holder)> apply;
        std::string expected;
        float distance;
    };
    // The box starts at z = 5 with its front at 4.5. Depth 3 moves the front to 5 - 1.5 = 3.5, a
    // centre of -1 gives 4 - 0.5 = 3.5, and doubling the holder's scale gives 5 - 1 = 4. The layer
    // and trigger rows end in a miss because the ray asks for layer 0 and solids only.
    const std::vector<Case> cases = {
        {"nothing", [](BoxCollider&, GameObject&) {}, "Target", 4.5f},
        {"resized",
         [](BoxCollider& box, GameObject&) {
             box.SetSize({1, 1, 3});
         },
         "Target", 3.5f},
        {"recentred",
         [](BoxCollider& box, GameObject&) {
             box.SetCenter({0, 0, -1});
         },
         "Target", 3.5f},
        {"holder moved",
         [](BoxCollider&, GameObject& holder) {
             holder.transform().SetLocalPosition({0, 0, 7});
         },
         "Target", 6.5f},
        {"holder scaled",
         [](BoxCollider&, GameObject& holder) {
             holder.transform().SetLocalScale({1, 1, 2});
         },
         "Target", 4.0f},
        {"layer", [](BoxCollider& box, GameObject&) { box.gameObject()->SetLayer(5); }, "", 0.0f},
        {"trigger", [](BoxCollider& box, GameObject&) { box.SetTrigger(true); }, "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        PhysicsRig rig;
        GameObject* holder = rig.Make("Holder", {0, 0, 5});
        // The box hangs under a holder so that the moved and scaled rows change only the parent;
        // the change has to reach the child's collider as well.
        BoxCollider* box = rig.Box("Target", {0, 0, 0}, {1, 1, 1}, holder);
        // Steps and a first query let the world take in the box as it stands, so the change that
        // follows is made to a collider already known and at rest.
        rig.Steps(3);
        float at = 0.0f;
        ASSERT_EQ(HitName(rig.world(), {0, 0, 0}, {0, 0, 1}, 50.0f, 1u, false, &at), "Target");
        c.apply(*box, *holder);
        EXPECT_EQ(HitName(rig.world(), {0, 0, 0}, {0, 0, 1}, 50.0f, 1u, false, &at), c.expected);
        if (!c.expected.empty()) {
            EXPECT_NEAR(at, c.distance, 1e-4f);
        }
    }
}

TEST(PhysicsQueries, QueriesOfABatchSeeTheWorldAsItsFirstQuerySyncedIt) {
    PhysicsRig rig;
    BoxCollider* box = rig.Box("Box", {0, 0, 5}, {1, 1, 1});
    float at = -1;
    ASSERT_EQ(HitName(rig.world(), {0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, false, &at), "Box");
    box->transform().SetPosition({0, 0, 8});
    {
        // The batch lasts as long as this object, so the enclosing braces mark where syncing stops
        // and starts again. The box was moved to z = 8 beforehand, and the first query still picks
        // that up: 8 - 0.5 = 7.5.
        PhysicsWorld::QueryBatch batch(rig.world());
        EXPECT_EQ(HitName(rig.world(), {0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, false, &at), "Box");
        EXPECT_NEAR(at, 7.5f, 1e-4f) << "the first query of a batch pushes what moved before it";
        // Moving things inside a batch is what a batch is not for: its queries do not see it.
        box->transform().SetPosition({0, 0, 3});
        // The world still holds the box at z = 8, so a small sphere at its new place, z = 3, finds
        // nothing.
        EXPECT_EQ(rig.world().OverlapSphere({0, 0, 3}, 0.2f).size(), 0u);
    }
    EXPECT_EQ(HitName(rig.world(), {0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, false, &at), "Box");
    EXPECT_NEAR(at, 2.5f, 1e-4f) << "after the batch every query syncs again";
}

// Four corners of a flat rectangle at height y, with z from -1 to 1. Their order matters, because
// kQuadTriangles indexes them.
std::vector<glm::vec3> Quad(float y, float minX = -1, float maxX = 1) {
    return {{minX, y, -1}, {maxX, y, -1}, {maxX, y, 1}, {minX, y, 1}};
}
// Two triangles share the diagonal from corner 0 to corner 2, wound so that both normals point up,
// toward the rays and the ball that come from above.
const std::vector<int> kQuadTriangles = {0, 2, 1, 0, 3, 2};

TEST(PhysicsMesh, AMeshColliderRebuiltAtRunTimeChangesWhatARayHits) {
    PhysicsRig rig;
    auto* ground = rig.Make("Dirt", {0, 0, 0})->AddComponent<MeshCollider>();
    ground->SetMesh(Quad(0), kQuadTriangles);
    // Casts from y = 5 straight down, so the distance is 5 minus the height of the ground: 7 for a
    // quad at -2. A miss gives -1, which no real hit can return.
    auto down = [&](float x) {
        RaycastHit hit;
        return rig.world().Raycast({x, 5, 0}, {0, -1, 0}, 20, kAllLayers, &hit) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(down(0.5f), 5.0f, 1e-4f);
    ground->SetMesh(Quad(-2), kQuadTriangles);
    EXPECT_NEAR(down(0.5f), 7.0f, 1e-4f);
    ground->SetMesh(Quad(0, 0, 1), kQuadTriangles);  // the left half dug away
    EXPECT_NEAR(down(0.5f), 5.0f, 1e-4f);
    EXPECT_EQ(down(-0.5f), -1.0f);
    // Index 7 is outside the four vertices, and two indices do not make a triangle. Both are
    // refused before the old mesh is touched, while an empty mesh is accepted and leaves nothing
    // to hit.
    EXPECT_THROW(ground->SetMesh(Quad(3), {0, 1, 7}), std::invalid_argument);
    EXPECT_THROW(ground->SetMesh(Quad(3), {0, 1}), std::invalid_argument);
    EXPECT_NEAR(down(0.5f), 5.0f, 1e-4f) << "a refused mesh keeps the old one";
    ground->SetMesh({}, {});
    EXPECT_EQ(down(0.5f), -1.0f);
}

TEST(PhysicsMesh, ABodyRestingOnDugGroundFallsWhenTheGroundGoes) {
    PhysicsRig rig;
    auto* ground = rig.Make("Dirt", {0, 0, 0})->AddComponent<MeshCollider>();
    ground->SetMesh(Quad(0, -3, 3), kQuadTriangles);
    Rigidbody* ball = rig.Ball("Ball", {0, 0.6f, 0});
    rig.Steps(500);
    ASSERT_NEAR(ball->position().y, 0.5f, 0.03f);
    EXPECT_TRUE(ball->IsSleeping()) << "at rest long enough to sleep";
    // The new quad starts at x = 1 and the ball reaches only to 0.5, so nothing is left below it.
    // Swapping the mesh also has to wake the ball, since a sleeping body would stay hanging in the
    // air.
    ground->SetMesh(Quad(0, 1, 3), kQuadTriangles);
    rig.Steps(100);
    EXPECT_LT(ball->position().y, -1.0f);
}

TEST(PhysicsData, TemplatesSetBodyAndColliderFieldsAndBrokenMeshesAreNamed) {
    // The template names its component types as strings, so they are registered before it is
    // loaded.
    RegisterPhysicsTypes();
    TempFolder files;
    ResourceRoot root{files.path()};
    files.Write("Props/Crate.json", R"({
        "name": "Crate", "layer": 5,
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 3, "useGravity": false, "collisionDetection": "Continuous",
                                             "constraints": {"freezePositionY": true}}},
            {"type": "BoxCollider", "fields": {"size": [2, 1, 1], "friction": 0.2}}],
        "children": [{"name": "Bad", "position": [0, 0, 3],
                      "components": [{"type": "MeshCollider", "fields": {"vertices": [[0, 0, 0]], "triangles": [0, 1, 2]}}]}]})");
    PhysicsRig rig;
    GameObject* crate = Instantiate(Resources::LoadTemplate("Props/Crate"), glm::vec3(0, 0, 0));
    auto* body = crate->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass(), 3.0f);
    EXPECT_EQ(body->collisionDetection(), CollisionDetection::Continuous);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->size(), glm::vec3(2, 1, 1));
    // Index 0 is valid with a single vertex, so the first bad entry is triangles[1] = 1. The
    // message names the object by its path, and the crate around it is still built.
    EXPECT_TRUE(rig.test.log().Contains(
        "MeshCollider on \"Crate/Bad\": triangles[1] = 1 is not one of the 1 vertices"));

    body->SetVelocity({0, 5, 1});
    rig.Steps(10);
    EXPECT_EQ(body->velocity(), glm::vec3(0, 0, 1)) << "no gravity, and the frozen axis keeps no speed";
    RaycastHit hit;
    // The body has drifted along z during the ten steps, so the ray aims at its present position.
    // Size 2 puts the left face at x = -1, which is 4 from the start at -5.
    EXPECT_TRUE(rig.world().Raycast({-5, 0, body->position().z}, {1, 0, 0}, kInfinity, 1u << 5, &hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_FALSE(rig.world().Raycast({-5, 0, 3}, {1, 0, 0})) << "the broken mesh collides with nothing";
}

}  // namespace
