/*
 * Tests small screen components one by one, each on a bare engine with objects made by hand
 * instead of the game's scenes. A test sets a component's public fields, runs frames or seconds,
 * and compares the positions, scales or alphas that result. The marker tests also move the racers
 * during the frame, because the marker has to follow where they end up and not where they began.
 */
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
    // The goal is the target plus the offset: (2, 1, 30) + (0, 6, -9) = (2, 7, 21). A factor above
    // 1 must stop there and not overshoot.
    EXPECT_EQ(glm::distance(cam->transform().position(), glm::vec3(2, 7, 21)), 0.0f)
        << "factor 6 lands on the goal";

    manager->_followSpeed = 0.1f;
    manager->_followSpeedy = 0.1f;
    cam->transform().SetPosition(glm::vec3(0));
    Time::SetFixedDeltaTime(1.0f);  // no physics step this frame: one follow only
    test.Frame();
    // From z 0 towards 21, one follow at 0.1 gives 2.1. A second follow in the same frame would
    // give 3.99, which is why the physics step is kept out.
    EXPECT_NEAR(cam->transform().position().z, 2.1f, 1e-4f) << "a tenth of the way";

    manager->SetTarget(nullptr, nullptr);
    glm::vec3 kept = cam->transform().position();
    target->transform().SetPosition(glm::vec3(50));
    test.Frames(5);
    EXPECT_EQ(cam->transform().position(), kept);
}

// Moves a racer in its frame hook, as the racers' own motion does.
class Runner : public Component {
public:
    // Added once a frame and not scaled by time, so a racer covers the same distance per frame at
    // 60 and at 20 fps.
    glm::vec3 step{0, 0, 0.25f};
    void Update() override { transform().SetPosition(transform().position() + step); }
};

TEST(TacManagerTest, MarkerSitsOnTheLeaderInTheSameFrameWithTiesToTheFirstAnchor) {
    for (double fps : {60.0, 20.0}) {
        TestEngine test(fps);
        auto* tac = test.scene().CreateObject("tac")->AddComponent<TacManager>();
        GameObject* marker = test.scene().CreateObject("marker");
        GameObject* player = test.scene().CreateObject("player");
        GameObject* bot = test.scene().CreateObject("bot");
        tac->Tac = marker;
        tac->offset = glm::vec3(0, 1, 0);
        player->transform().SetPosition(glm::vec3(0, 0, 10));
        bot->transform().SetPosition(glm::vec3(-5, 0, 10));
        // Both racers move by the same step from z 10, so they stay tied. A marker placed before
        // they have moved would trail them by 0.25 and fail the exact comparison below.
        player->AddComponent<Runner>();
        bot->AddComponent<Runner>();
        tac->AddTrans(player);
        tac->AddTrans(bot);
        for (int frame = 0; frame < 10; ++frame) {
            test.Frame();
            EXPECT_EQ(marker->transform().position(), player->transform().position() + tac->offset)
                << fps << " fps, frame " << frame << ": a tie goes to the anchor added first, with no lag";
        }
        // With no anchors left there is no leader to follow, so the marker must stay over the last
        // target and not drop to the origin.
        tac->ClearTrans();
        test.Frame();
        EXPECT_EQ(marker->transform().position(), tac->target + tac->offset)
            << "an empty list keeps the last target";
    }
}

// The player's anchor and a bot's sit at different heights on their racers; the marker floats at
// the same height over either.
TEST(TacManagerTest, MarkerFloatsAtTheSameHeightOverThePlayerAndABot) {
    TestEngine test;
    auto* tac = test.scene().CreateObject("tac")->AddComponent<TacManager>();
    tac->Tac = test.scene().CreateObject("marker");
    tac->offset = glm::vec3(0, 1.5f, 0);
    GameObject* player = test.scene().CreateObject("player");
    GameObject* bot = test.scene().CreateObject("bot");
    player->transform().SetPosition(glm::vec3(0, 0.75f, 10));
    bot->transform().SetPosition(glm::vec3(-5, 0.75f, 0));
    GameObject* playerAnchor = test.scene().CreateObject("CameraPoint", player);
    GameObject* botAnchor = test.scene().CreateObject("Tracked", bot);
    playerAnchor->transform().SetLocalPosition(glm::vec3(0, 0.5f, 0));
    botAnchor->transform().SetLocalPosition(glm::vec3(0, 1.3f, 0));
    tac->AddTrans(playerAnchor);
    tac->AddTrans(botAnchor);
    test.Frame();
    // The height is the racer's 0.75 plus the offset of 1.5, which gives 2.25. The anchors stand
    // at 1.25 and 2.05, so adding the offset to them would make the marker jump in height when the
    // lead changes.
    EXPECT_EQ(tac->Tac->transform().position(), glm::vec3(0, 2.25f, 10));
    bot->transform().SetPosition(glm::vec3(-5, 0.75f, 20));
    test.RunFor(tac->leaderChangeGlide + 0.05);
    EXPECT_EQ(tac->Tac->transform().position(), glm::vec3(-5, 2.25f, 20));
}

TEST(TacManagerTest, ChangeOfLeadGlidesOverAndThenSitsOnTheNewLeader) {
    TestEngine test;
    auto* tac = test.scene().CreateObject("tac")->AddComponent<TacManager>();
    // The offset is left alone in this test, so the marker is compared with the racers' bare
    // positions.
    tac->Tac = test.scene().CreateObject("marker");
    GameObject* player = test.scene().CreateObject("player");
    GameObject* bot = test.scene().CreateObject("bot");
    player->transform().SetPosition(glm::vec3(0, 0, 10));
    bot->transform().SetPosition(glm::vec3(-5, 0, 9));
    bot->AddComponent<Runner>()->step = glm::vec3(0, 0, 0.5f);
    tac->AddTrans(player);
    tac->AddTrans(bot);
    test.Frame();
    EXPECT_EQ(tac->Tac->transform().position(), glm::vec3(0, 0, 10)) << "the first leader is taken at once";
    // The bot goes from 9.5 to 11.0 in these frames while the player stays at 10. The marker must
    // then be somewhere between their x positions, 0 and -5.
    test.Frames(3);  // the bot is more than the margin ahead
    glm::vec3 marker = tac->Tac->transform().position();
    EXPECT_GT(marker.x, -5.0f) << "on its way over, not jumping";
    EXPECT_LT(marker.x, 0.0f);
    test.RunFor(tac->leaderChangeGlide);
    // The bot still moves 0.5 a frame here, so an exact match shows that the finished glide leaves
    // no lag behind.
    for (int frame = 0; frame < 3; ++frame) {
        test.Frame();
        EXPECT_EQ(tac->Tac->transform().position(), bot->transform().position());
    }

    // Side by side, a hair ahead by turns: the lead stays where it is.
    bot->GetComponent<Runner>()->step = glm::vec3(0);
    // The player is 0.2 ahead on even frames and 0.2 behind on odd ones. That is within the margin
    // a new leader needs, so the marker stays on the bot and does not swing across the track each
    // frame.
    for (int frame = 0; frame < 6; ++frame) {
        float z = bot->transform().position().z;
        player->transform().SetPosition(glm::vec3(0, 0, z + (frame % 2 == 0 ? 0.2f : -0.2f)));
        test.Frame();
        EXPECT_EQ(tac->Tac->transform().position(), bot->transform().position()) << "frame " << frame;
    }
    // One unit ahead is beyond the margin, so the lead changes, and the run outlasts the glide by
    // 0.05 s so that the marker has arrived.
    player->transform().SetPosition(bot->transform().position() + glm::vec3(5, 0, 1));
    test.RunFor(tac->leaderChangeGlide + 0.05);
    EXPECT_EQ(tac->Tac->transform().position(), player->transform().position()) << "clearly ahead takes it";
}

TEST(SettingDropDownTest, OpeningAndClosingReturnsTheButtonsHome) {
    TestEngine test;
    // Each button starts at its home position and fully transparent, the closed state that the
    // second Change has to bring back.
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
    // Long enough for the whole movement to end, so the checks see the final values and the second
    // Change starts from a fully open menu.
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
    // The button is given no reference to this controller. The 0.9 at the end shows that it takes
    // the pressed scale from there.
    controller->PressedScale = 0.9f;
    auto* bump = test.scene().CreateObject("button")->AddComponent<ButtonBump>();
    bump->buttonBump();
    test.RunFor(0.4);
    EXPECT_NEAR(bump->transform().localScale().x, 1.15f, 1e-3f);
    // At 0.85 s in all the bump has come down from its peak of 1.15. Only x and y take the pressed
    // scale; z stays at 1.
    test.RunFor(0.45);
    EXPECT_EQ(bump->transform().localScale(), glm::vec3(0.9f, 0.9f, 1.0f));
}
}  // namespace
