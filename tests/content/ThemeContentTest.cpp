/*
 * Loads the four numbered environment templates one after another and checks each against the
 * level's lanes. An environment has to be free of colliders, and each of its renderers gets a
 * world-space box built from its mesh bounds. Where that box crosses a lane in x, its top has to
 * lie well under the running surface.
 */
#include <gtest/gtest.h>

#include "app/common/GameTypes.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"

namespace {
// The lanes the level lays out (x = 0, 5 and 10, 3 m wide) and the height of their running
// surface: scenery may lie under it there, never above.
constexpr float kLaneCentres[] = {0.0f, 5.0f, 10.0f};
constexpr float kLaneHalfWidth = 1.5f;
constexpr float kRunningSurface = 0.0f;

// Both comparisons are strict, so a box that merely touches a lane's edge is outside it: the lane
// at 5 covers 3.5 to 6.5, and a box from 1.5 to 3.5 is over no lane.
bool OverLane(float minX, float maxX) {
    for (float centre : kLaneCentres)
        if (maxX > centre - kLaneHalfWidth && minX < centre + kLaneHalfWidth) return true;
    return false;
}
}  // namespace

TEST(ThemeContentTest, EveryEnvironmentKeepsOutOfTheLanesAndHasNoColliders) {
    RegisterGameTypes();
    ResourceRoot root(GameResourceRoot());
    TestEngine test;
    GameObject* parent = test.scene().CreateObject("ThemeObjects");
    parent->SetDormant(true);
    for (int n = 1; n <= 4; ++n) {
        const std::string path = "ThemeObjects/" + std::to_string(n);
        SCOPED_TRACE(path);
        GameObject* environment =
            Resources::Instantiate(*Resources::LoadTemplate(path), std::nullopt, std::nullopt, parent);
        EXPECT_TRUE(environment->GetComponentsInChildren<Collider>(true).empty());
        std::vector<MeshRenderer*> renderers = environment->GetComponentsInChildren<MeshRenderer>(true);
        // Keeps the loop below from passing on an environment with hardly anything in it.
        EXPECT_GT(renderers.size(), 100u);
        for (MeshRenderer* renderer : renderers) {
            ASSERT_TRUE(renderer->mesh) << renderer->gameObject()->name();
            glm::mat4 model = renderer->transform().localToWorldMatrix();
            glm::vec3 lo(1e9f), hi(-1e9f);
            // Each bit of i picks min or max on one axis: i = 5 gives max x, min y, max z. All
            // eight corners are needed, since after a rotation a different corner may be the
            // outermost.
            for (int i = 0; i < 8; ++i) {
                glm::vec3 corner((i & 1) ? renderer->mesh->boundsMax().x : renderer->mesh->boundsMin().x,
                                 (i & 2) ? renderer->mesh->boundsMax().y : renderer->mesh->boundsMin().y,
                                 (i & 4) ? renderer->mesh->boundsMax().z : renderer->mesh->boundsMin().z);
                glm::vec3 world(model * glm::vec4(corner, 1.0f));
                lo = glm::min(lo, world);
                hi = glm::max(hi, world);
            }
            if (OverLane(lo.x, hi.x)) {
                EXPECT_LT(hi.y, kRunningSurface - 0.3f)
                    << renderer->gameObject()->name() << " reaches into a lane, x " << lo.x << " to " << hi.x;
            }
        }
    }
}
