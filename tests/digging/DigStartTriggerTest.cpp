#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "digging/DestructibleTrunk.h"
#include "digging/DigStartTrigger.h"
#include "platform/physics/BoxCollider.h"
#include "platform/resources/Resources.h"
#include "tests/obstacles/ObstacleFixture.h"

namespace {

class DigStartTriggerTest : public ObstacleWorld {
protected:
    void SetUp() override {
        ObstacleWorld::SetUp();
        Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
    }
    BoxCollider* Racer(const std::string& tag) {
        GameObject* racer = scene().CreateObject(tag.empty() ? "Brick" : tag);
        if (!tag.empty()) racer->SetTag(tag);
        return racer->AddComponent<BoxCollider>();
    }
};

// The shipped dig section: its digger waits at the slab's front, whatever else touches the start
// volume, until a racer crosses it; then it cuts its way along the lane, and a later racer does
// not send it back to the start.
TEST_F(DigStartTriggerTest, TheDiggerWaitsForTheFirstRacerAndIsNotRestartedByTheNext) {
    GameObject* section = Instantiate(Resources::LoadTemplate("Sections/DigTunnel01"), glm::vec3(0.0f));
    ASSERT_NE(section, nullptr);
    auto* start = section->GetComponentInChildren<DigStartTrigger>();
    ASSERT_NE(start, nullptr);
    GameObject* digger = section->Find("DigRig/Digger");
    ASSERT_NE(digger, nullptr);
    const glm::vec3 waiting = digger->transform().position();

    test.RunFor(1.0);
    start->OnTriggerEnter(*Racer(""));
    test.RunFor(1.0);
    EXPECT_EQ(digger->transform().position(), waiting) << "nothing but a racer starts it";

    start->OnTriggerEnter(*Racer("enemy"));
    test.RunFor(1.0);
    const float moved = digger->transform().position().z - waiting.z;
    EXPECT_NEAR(moved, 6.0f, 0.2f) << "6 m/s along the lane";
    EXPECT_FLOAT_EQ(digger->transform().position().x, waiting.x);

    start->OnTriggerEnter(*Racer("Player"));
    test.RunFor(0.5);
    EXPECT_NEAR(digger->transform().position().z - waiting.z, 9.0f, 0.2f) << "it goes on, not back";
    EXPECT_FALSE(test.log().Contains("error: ")) << test.log().lines().back();
}

}  // namespace
