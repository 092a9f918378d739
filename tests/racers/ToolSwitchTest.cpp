/*
 * Checks how a racer's tool changes, first by calls on the racer's own tool holder, then through
 * the row of tool buttons and a box on the track. A click passes the button's place in the row to
 * the controller, which switches the player of the current level; the box changes which buttons
 * are shown. A racer needs one frame before a switch lasts, because its first frame puts tool 0 in
 * its hand. The haptic counts and the current level are static, so tests share them.
 */
#include <gtest/gtest.h>

#include "core/ToolIndex.h"
#include "platform/device/Haptics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"
#include "racers/EnemyBehaviour.h"
#include "racers/PlayerBehaviour.h"
#include "racers/SwitchToolController.h"
#include "racers/ToolBox.h"
#include "session/LevelManager.h"
#include "tests/racers/RacerFixture.h"

namespace {

class ToolSwitchTest : public RacerWorld {
protected:
    void SetUp() override {
        RacerWorld::SetUp();
        Haptics::SetEnabled(true);
        // The counts are static and would carry over from an earlier test, which would break the
        // exact numbers the press test expects.
        Haptics::ResetCounts();
    }
};

TEST_F(ToolSwitchTest, SwitchShowsOnlyTheChosenToolGrowsItInAndSparksAtTheRacer) {
    TestRacer r = MakeRacer<CharacterBehaviour>("Racer", "Player", glm::vec3(3, 0, 7));
    test.Frame();
    EXPECT_EQ(r.held(), ToolType::Shoes) << "a holder starts with tool 0 on its first frame";
    // Lets the grow-in of the starting tool end, so the small scale checked below can come only
    // from the new switch.
    test.RunFor(0.5);

    r.tools->Toolswitch(ToolIndex::Pickaxe);
    EXPECT_EQ(r.held(), ToolType::Pickaxe);
    // No frame runs between the switch and these checks, so it must take effect at once. All five
    // tools are set to 0.1, the hidden ones too.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.tool(i)->activeSelf(), i == ToolIndex::Pickaxe);
        EXPECT_EQ(r.tool(i)->transform().localScale(), glm::vec3(0.1f));
    }
    GameObject* spark = Spawns().back().instance;
    // The spark is a child of the racer's root; the racer stands away from the origin so that a
    // spark left at zero would fail the position check.
    EXPECT_EQ(spark->parent(), r.root);
    ExpectNear(spark->transform().position(), glm::vec3(3, 0, 7));
    test.RunFor(0.25);
    ExpectNear(r.tool(ToolIndex::Pickaxe)->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(ToolSwitchTest, FirstFrameReplacesASwitchMadeBeforeIt) {
    test.Frame();  // the effect rings exist before the level creates its racers
    TestRacer r = MakeRacer<PlayerBehaviour>("Player", "Player", glm::vec3(0));
    r.tools->Toolswitch(ToolIndex::Oar);
    test.Frame();
    EXPECT_EQ(r.held(), ToolType::Shoes);
    EXPECT_TRUE(r.tool(ToolIndex::Shoes)->activeSelf());
    EXPECT_FALSE(r.tool(ToolIndex::Oar)->activeSelf());
}

TEST_F(ToolSwitchTest, ForwardPushAddsFiveEveryPhysicsStepWhateverTheToolUntilCleared) {
    TestRacer r = MakeRacer<CharacterBehaviour>("Racer", "Player", glm::vec3(0));
    test.Frame();
    r.tools->Toolswitch(ToolIndex::Oar);
    r.tools->ActivateDeactivateForwardForce(true);
    // Steps are counted rather than derived from the frames, as the two need not match. With 3
    // steps taken the speed must have grown by 15; with none the comparison would pass without
    // testing anything, hence the assertion that some ran.
    long steps = test.engine().physicsStepCount();
    float speed = r.body->velocity().z;
    test.Frames(3);
    long taken = test.engine().physicsStepCount() - steps;
    ASSERT_GT(taken, 0);
    EXPECT_NEAR(r.body->velocity().z - speed, 5.0f * static_cast<float>(taken), 1e-3f);
    r.tools->ActivateDeactivateForwardForce(false);
    speed = r.body->velocity().z;
    test.Frames(3);
    EXPECT_NEAR(r.body->velocity().z, speed, 1e-3f);
}

// The tool buttons in a row, the controller, and a level manager whose player template starts
// with a chosen tool.
class ToolButtonsTest : public ToolSwitchTest {
protected:
    void SetUp() override {
        ToolSwitchTest::SetUp();
        GameObject* managers = scene().CreateObject("Managers");
        levels = managers->AddComponent<LevelManager>();
        levels->_levelNames = {"Test"};
        levels->_useSampleLevel = true;
        // The press test writes through LevelManager::_currentLevel, so a level has to stand by
        // the end of this set-up.
        levels->_sampleLevel = MakeTemplate(
            "Level", {{"name", "Level"}, {"components", {{{"type", "LevelScript"}, {"enabled", false}}}}});
        SetPlayerTemplateTool("Pickaxe");
        controller = managers->AddComponent<SwitchToolController>();
        row = scene().CreateObject("Row")->AddComponent<RectElement>();
        for (int i = 0; i < 5; ++i) {
            GameObject* button = scene().CreateObject("Button" + std::to_string(i), row->gameObject());
            // No highlight object is made here, so these tests see the highlight only in the
            // sprite name.
            controller->ButtonHolders.push_back(
                ButtonHolder{button->AddComponent<RectElement>(), 0, button->AddComponent<Image>(), nullptr});
            auto* click = button->AddComponent<Button>();
            // The bound argument is the place in the row, not a tool index: with Shoes and Pickaxe
            // listed, place 1 means the pickaxe, whose index is 3.
            click->onClick.calls = {
                BoundCall{managers, "SwitchToolController", "SwitchButtonClickedAt", {i}}};
            // Sprites are looked up by tool index: "s3" is the plain pickaxe and "p3" the
            // highlighted one.
            controller->buttonSprites.push_back("s" + std::to_string(i));
            controller->buttonPressedSprites.push_back("p" + std::to_string(i));
        }
        controller->orderList = {0, 1, 2, 3, 4};
        test.Frame();
    }

    // Replaces the whole template. The layout test runs no frame after this call, so the highlight
    // it expects must come from the template and not from a racer in the scene.
    void SetPlayerTemplateTool(const std::string& toolType) {
        levels->playerPrefab = MakeTemplate(
            "Player",
            {{"name", "Player"},
             {"components",
              {{{"type", "ToolSwitch"}, {"fields", {{"currentTool", {{"toolType", toolType}}}}}}}}});
    }

    // Hidden buttons are skipped and the rest keep their row order, so one comparison covers
    // count, order and highlight.
    std::vector<std::string> ShownSprites() const {
        std::vector<std::string> shown;
        for (const ButtonHolder& holder : controller->ButtonHolders)
            if (holder.buttonTransform->gameObject()->activeSelf()) shown.push_back(holder.img->sprite);
        return shown;
    }

    Button& ButtonAt(int index) {
        return *controller->ButtonHolders.at(static_cast<size_t>(index))
                    .buttonTransform->GetComponent<Button>();
    }

    LevelManager* levels = nullptr;
    SwitchToolController* controller = nullptr;
    RectElement* row = nullptr;
};

struct LayoutCase {
    std::string heldTool;
    std::vector<int> tools;
    std::vector<std::string> shown;
    glm::vec2 rowSize;
};

TEST_F(ToolButtonsTest, LayoutShowsTheListedToolsInOrderHighlightsTheStartingToolAndSizesTheRow) {
    // A size no layout produces, used to show that the row is left alone for fewer than three
    // tools. Three tools give a height of 70, four 50 and five 38.
    const glm::vec2 kept{1.0f, 1.0f};
    const LayoutCase cases[] = {
        {"Pickaxe", {ToolIndex::Pickaxe, ToolIndex::Shoes, ToolIndex::Oar}, {"p3", "s0", "s4"}, {250, 70}},
        {"Hammer", {ToolIndex::Pickaxe, ToolIndex::Shoes, ToolIndex::Oar}, {"s3", "s0", "s4"}, {250, 70}},
        {"Hammer", {ToolIndex::Hammer, ToolIndex::Axe}, {"p2", "s1"}, kept},
        {"Pickaxe",
         {ToolIndex::Shoes, ToolIndex::Axe, ToolIndex::Hammer, ToolIndex::Pickaxe},
         {"s0", "s1", "s2", "p3"},
         {250, 50}},
        {"Oar",
         {ToolIndex::Shoes, ToolIndex::Axe, ToolIndex::Hammer, ToolIndex::Pickaxe, ToolIndex::Oar},
         {"s0", "s1", "s2", "s3", "p4"},
         {250, 38}},
        {"Shoes", {ToolIndex::Axe}, {"s1"}, kept},
        {"Shoes", {}, {}, kept},
    };
    // One controller serves all the cases, so buttons shown for a longer list must be hidden
    // again: the case with one tool follows the one with five.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.heldTool + " with " + std::to_string(c.tools.size()) + " tools");
        SetPlayerTemplateTool(c.heldTool);
        // Without this reset the two-tool case would still hold the 250 by 70 of the case before
        // it.
        row->sizeDelta = kept;
        controller->SwitchTools(c.tools, true);
        EXPECT_EQ(ShownSprites(), c.shown);
        for (size_t i = 0; i < c.tools.size(); ++i)
            EXPECT_EQ(controller->ButtonHolders[i].toolindex, c.tools[i]);
        EXPECT_EQ(row->sizeDelta, c.rowSize);
    }
}

TEST_F(ToolButtonsTest, PressSwitchesThePlayerAndARepeatedPressReplaysTheGrowInAndTheSpark) {
    TestRacer player = MakeRacer<PlayerBehaviour>("Player", "Player", glm::vec3(0));
    // The buttons reach the player through the level, so the racer made by hand has to be put
    // there.
    LevelManager::_currentLevel->playerChar = &player.as<PlayerBehaviour>();
    controller->SwitchTools({ToolIndex::Shoes, ToolIndex::Pickaxe}, true);
    test.Frame();
    // Enlarges the button that is not pressed, to show that a press elsewhere in the row sets it
    // back to 1.
    controller->ButtonHolders[0].buttonTransform->transform().SetLocalScale(glm::vec3(1.15f));
    // Taken after the racer's first frame, so only the sparks of the two clicks are counted.
    size_t spawns = Spawns().size();

    ButtonAt(1).Click();
    EXPECT_EQ(player.held(), ToolType::Pickaxe);
    EXPECT_EQ(ShownSprites(), (std::vector<std::string>{"s0", "p3"}));
    EXPECT_EQ(controller->ButtonHolders[0].buttonTransform->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(Haptics::playedCount(HapticPulse::LightImpact), 1);
    test.RunFor(0.1);

    ButtonAt(1).Click();
    EXPECT_EQ(player.tool(ToolIndex::Pickaxe)->transform().localScale(), glm::vec3(0.1f))
        << "the grow-in starts over";
    EXPECT_EQ(Spawns().size(), spawns + 2);
    EXPECT_EQ(Haptics::playedCount(HapticPulse::LightImpact), 2);
    test.RunFor(0.1);
    // Timed from the second click: partway after 0.1 s, full size after 0.25 s.
    float halfWay = player.tool(ToolIndex::Pickaxe)->transform().localScale().x;
    EXPECT_GT(halfWay, 0.3f);
    EXPECT_LT(halfWay, 0.8f);
    test.RunFor(0.15);
    ExpectNear(player.tool(ToolIndex::Pickaxe)->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(ToolButtonsTest, ToolBoxActsOnceAndOnlyForThePlayer) {
    // The volume spans z 4.5 to 5.5 and is wide enough for both racers. At 10 units a second the
    // bot, from z 0, enters after about 0.45 s and the player, from z -3, after about 0.75 s, so
    // the check at 0.55 s falls between them.
    ToolBox& box =
        *MakeVolume("Untagged", glm::vec3(0, 0, 5), glm::vec3(20, 4, 1), true)->AddComponent<ToolBox>();
    box.toolsToActivate = {ToolIndex::Oar, ToolIndex::Axe};
    TestRacer bot = MakeRacer<EnemyBehaviour>("Bot", "enemy", glm::vec3(-5, 0, 0));
    TestRacer player = MakeRacer<PlayerBehaviour>("Player", "Player", glm::vec3(0, 0, -3));
    controller->SwitchTools({ToolIndex::Shoes}, true);
    test.Frame();
    for (TestRacer* r : {&bot, &player}) {
        r->racer->ChangeCanPlay(true);
        r->body->SetVelocity(glm::vec3(0, 0, 10));
    }

    test.RunFor(0.55);
    EXPECT_EQ(ShownSprites(), (std::vector<std::string>{"s0"})) << "a bot passing does nothing";
    test.RunFor(0.4);
    EXPECT_TRUE(box.isActivated);
    EXPECT_EQ(ShownSprites(), (std::vector<std::string>{"s4", "s1"})) << "the box's tools in its own order";

    // Puts the row back and the player in front of the box again; a second firing would bring back
    // "s4" and "s1".
    controller->SwitchTools({ToolIndex::Shoes}, true);
    player.root->transform().SetPosition(glm::vec3(0, 0, 0));
    test.RunFor(1.0);
    EXPECT_EQ(ShownSprites(), (std::vector<std::string>{"s0"})) << "a box fires once";
}

}  // namespace
