#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "tests/physics/PhysicsTestSupport.h"

namespace {

// A body without gravity carrying a trigger "Tool" below it, as a racer carries its tools, and
// the static ground with its top at y = 0. The body is placed so that the tool's bottom is at
// `toolBottom`.
class ContactReportTest : public ::testing::Test, protected PhysicsRig {
protected:
    void SetUp() override {
        ground = Ground();
        groundLog = Add<ContactLog>(ground);
        racer = Make("Racer", {0, 2, 0});
        racer->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        body = racer->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        bodyLog = racer->AddComponent<ContactLog>();
        tool = Box("Tool", {0, -1.2f, 0}, {0.4f, 0.4f, 0.4f}, racer);
        tool->SetTrigger(true);
        toolLog = Add<ContactLog>(tool);
    }
    void PlaceToolBottomAt(float y) { racer->transform().SetPosition({0, y + 1.4f, 0}); }

    BoxCollider* ground = nullptr;
    ContactLog* groundLog = nullptr;
    GameObject* racer = nullptr;
    Rigidbody* body = nullptr;
    ContactLog* bodyLog = nullptr;
    BoxCollider* tool = nullptr;
    ContactLog* toolLog = nullptr;
};

TEST_F(ContactReportTest, AReportingTriggerGetsAContactWithItsPointsWhenItOverlapsASolidAndWhenItLeaves) {
    tool->SetReportContacts(true);
    Steps(2);
    EXPECT_TRUE(toolLog->entries.empty());

    PlaceToolBottomAt(-0.05f);
    Steps(2);
    EXPECT_EQ(toolLog->Trail(), (std::vector<std::string>{"enter Ground", "hit Ground", "stay Ground"}));
    const Collision& hit = toolLog->entries[1].collision;
    ASSERT_GE(hit.contactCount(), 1);
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.0f, 0.06f) << "at the ground's surface";
    EXPECT_LE(hit.GetContact(0).separation, 0.0f);
    EXPECT_EQ(hit.gameObject(), ground->gameObject());
    for (int i = 1; i < hit.contactCount(); ++i)
        EXPECT_LE(hit.GetContact(i - 1).separation, hit.GetContact(i).separation) << "deepest first";

    // Only the trigger's own object hears the report; the trigger events go where they always went.
    EXPECT_EQ(groundLog->Count("hit"), 0);
    EXPECT_EQ(groundLog->Count("enter"), 1);
    EXPECT_EQ(bodyLog->Count("hit"), 0);
    EXPECT_EQ(bodyLog->Count("enter"), 1);

    PlaceToolBottomAt(0.5f);
    Steps(1);
    EXPECT_EQ(toolLog->Count("unhit"), 1);
    EXPECT_EQ(toolLog->Count("exit"), 1);

    // Every new overlap is a new contact, as with every stroke of a tool.
    PlaceToolBottomAt(-0.05f);
    Steps(1);
    EXPECT_EQ(toolLog->Count("hit"), 2);
}

TEST_F(ContactReportTest, TriggersWithoutTheOptInAndOverlapsWithOtherTriggersReportNoContact) {
    PlaceToolBottomAt(-0.05f);
    Steps(2);
    EXPECT_EQ(toolLog->Count("enter"), 1);
    EXPECT_EQ(toolLog->Count("hit"), 0);

    tool->SetReportContacts(true);
    PlaceToolBottomAt(0.5f);
    BoxCollider* volume = Volume("Volume", {0, 0.7f, 0}, {2, 0.6f, 2});
    Steps(2);
    EXPECT_GE(toolLog->Count("enter"), 2) << "the tool is in the volume";
    EXPECT_EQ(toolLog->Count("hit"), 0) << "a trigger is not a surface";
    (void)volume;
}

TEST_F(ContactReportTest, OptingInOrOutAtRunTimeTakesEffectAtTheNextOverlap) {
    Steps(2);  // the tool is in the world, not reporting
    tool->SetReportContacts(true);
    PlaceToolBottomAt(-0.05f);
    Steps(2);
    EXPECT_EQ(toolLog->Count("hit"), 1);

    tool->SetReportContacts(false);
    PlaceToolBottomAt(0.5f);
    Steps(1);
    PlaceToolBottomAt(-0.05f);
    Steps(1);
    EXPECT_EQ(toolLog->Count("enter"), 2);
    EXPECT_EQ(toolLog->Count("hit"), 1) << "opted out again";
}

TEST_F(ContactReportTest, AReportOfAColliderThatLeavesTheWorldEndsWithItsExit) {
    tool->SetReportContacts(true);
    PlaceToolBottomAt(-0.05f);
    Steps(2);
    tool->gameObject()->SetActive(false);
    Steps(1);
    EXPECT_EQ(toolLog->Count("hit"), 1);
    EXPECT_EQ(groundLog->Count("exit"), 1);
    EXPECT_EQ(groundLog->Count("unhit"), 0);
}

}  // namespace
