#include <gtest/gtest.h>

#include "platform/ui/RectElement.h"
#include "session/CameraManager.h"
#include "session/SettingDropDown.h"
#include "session/TacManager.h"
#include "tests/support/TestEngine.h"

namespace {
TEST(CameraManagerTest, FollowFactorsApplyPerFrameAndPerStepAndAnAbsentTargetStops) {
    TestEngine test;
    GameObject* cam = test.scene().CreateObject("cam");
    cam->SetTag("MainCamera");
    GameObject* target = test.scene().CreateObject("target");
    target->transform().SetPosition(glm::vec3(2, 1, 30));
    auto* manager = test.scene().CreateObject("camera")->AddComponent<CameraManager>();
    manager->_offset = glm::vec3(0, 6, -9);
    manager->SetTarget(target, nullptr);
    test.Frame();
    EXPECT_EQ(glm::distance(cam->transform().position(), glm::vec3(2, 7, 21)), 0.0f)
        << "factor 6 lands on the goal";

    manager->_followSpeed = 0.1f;
    manager->_followSpeedy = 0.1f;
    cam->transform().SetPosition(glm::vec3(0));
    Time::SetFixedDeltaTime(1.0f);  // no physics step this frame: one follow only
    test.Frame();
    EXPECT_NEAR(cam->transform().position().z, 2.1f, 1e-4f) << "a tenth of the way";

    manager->SetTarget(nullptr, nullptr);
    glm::vec3 kept = cam->transform().position();
    target->transform().SetPosition(glm::vec3(50));
    test.Frames(5);
    EXPECT_EQ(cam->transform().position(), kept);
}

TEST(TacManagerTest, MarkerFollowsTheLeaderWithTiesToTheFirstAnchor) {
    TestEngine test;
    auto* tac = test.scene().CreateObject("tac")->AddComponent<TacManager>();
    GameObject* marker = test.scene().CreateObject("marker");
    GameObject* player = test.scene().CreateObject("player");
    GameObject* bot = test.scene().CreateObject("bot");
    tac->Tac = marker;
    player->transform().SetPosition(glm::vec3(0, 0, 10));
    bot->transform().SetPosition(glm::vec3(-5, 0, 10));
    tac->AddTrans(player);
    tac->AddTrans(bot);
    test.Frame();
    EXPECT_EQ(tac->target, glm::vec3(0, 0, 10)) << "a tie goes to the anchor added first";
    EXPECT_NEAR(marker->transform().position().z, 10.0f / 3.0f, 1e-4f) << "k = 20/60 at 60 frames per second";

    tac->ClearTrans();
    test.Frame();
    EXPECT_EQ(tac->target, glm::vec3(0, 0, 10)) << "an empty list keeps the last target";

    TestEngine slow(20.0);
    auto* jumpy = slow.scene().CreateObject("tac")->AddComponent<TacManager>();
    jumpy->Tac = slow.scene().CreateObject("marker");
    GameObject* leader = slow.scene().CreateObject("leader");
    leader->transform().SetPosition(glm::vec3(1, 2, 3));
    jumpy->AddTrans(leader);
    jumpy->offset = glm::vec3(0, 1, 0);
    slow.Frame();
    EXPECT_EQ(jumpy->Tac->transform().position(), glm::vec3(1, 3, 3)) << "at 20 frames per second it jumps";
}

TEST(SettingDropDownTest, OpeningAndClosingReturnsTheButtonsHome) {
    TestEngine test;
    auto make = [&](const char* name) {
        GameObject* o = test.scene().CreateObject(name);
        o->AddComponent<RectElement>();
        auto* group = o->AddComponent<CanvasGroup>();
        group->SetAlpha(0.0f);
        return group;
    };
    auto* dropDown = test.scene().CreateObject("settings")->AddComponent<SettingDropDown>();
    dropDown->_up = make("music");
    dropDown->_down = make("sounds");
    dropDown->Change();
    test.RunFor(1.1);
    EXPECT_TRUE(dropDown->open);
    EXPECT_NEAR(dropDown->_down->GetComponent<RectElement>()->anchoredPosition.y, 329.0f, 1e-3f);
    EXPECT_FLOAT_EQ(dropDown->_up->alpha, 1.0f);
    dropDown->Change();
    test.RunFor(1.1);
    EXPECT_EQ(dropDown->_up->GetComponent<RectElement>()->anchoredPosition, glm::vec2(0.0f));
    EXPECT_EQ(dropDown->_down->GetComponent<RectElement>()->anchoredPosition, glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(dropDown->_down->alpha, 0.0f);
}
}  // namespace

#include "racers/SwitchToolController.h"
#include "session/ButtonBump.h"

namespace {
TEST(ButtonBumpTest, GrowsThenSettlesAtThePressedScale) {
    TestEngine test;
    auto* controller = test.scene().CreateObject("tools")->AddComponent<SwitchToolController>();
    controller->PressedScale = 0.9f;
    auto* bump = test.scene().CreateObject("button")->AddComponent<ButtonBump>();
    bump->buttonBump();
    test.RunFor(0.4);
    EXPECT_NEAR(bump->transform().localScale().x, 1.15f, 1e-3f);
    test.RunFor(0.45);
    EXPECT_EQ(bump->transform().localScale(), glm::vec3(0.9f, 0.9f, 1.0f));
}
}  // namespace
