#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "platform/ui/Input.h"
#include "tests/racers/ToolRowFixture.h"

// Keys 1-5 press the tool buttons in the order they are shown, and the button of the tool the
// player holds wears its highlight, however the tool was switched.

namespace {

class ToolButtonKeysTest : public ToolRowWorld {
protected:
    void SetUp() override {
        ToolRowWorld::SetUp();
        Input::Reset();
        AddPlayer(glm::vec3(0, 0.75f, 0));
        test.Frame();
        player->ChangeCanPlay(false);
    }
    void TearDown() override {
        Input::Reset();
        ToolRowWorld::TearDown();
    }

    // One frame in which the key goes down, with the UI's input pass as the runner makes it.
    void Key(const std::string& key) {
        Input::BeginFrame();
        Input::PressKey(key);
        UiEvents::Process(scene());
        test.Frame();
        Input::BeginFrame();
        Input::ReleaseKey(key);
        test.Frame();
    }

    // The tool index of every button that shows its highlight.
    std::vector<int> Highlighted() const {
        std::vector<int> tools;
        for (const ButtonHolder& holder : controller->ButtonHolders)
            if (holder.selected->activeSelf()) tools.push_back(holder.toolindex);
        return tools;
    }
};

TEST_F(ToolButtonKeysTest, NumberKeysPressTheShownButtonsInTheirOrder) {
    controller->SwitchTools({ToolIndex::Pickaxe, ToolIndex::Shoes, ToolIndex::Oar}, false);
    test.Frame();
    EXPECT_EQ(Highlighted(), std::vector<int>{ToolIndex::Shoes})
        << "the shoes it starts with, on the second button";

    Key("1");
    EXPECT_EQ(Held(), ToolIndex::Pickaxe) << "key 1: the first button shown, the pickaxe";
    EXPECT_EQ(Highlighted(), std::vector<int>{ToolIndex::Pickaxe});
    Key("3");
    EXPECT_EQ(Held(), ToolIndex::Oar);
    EXPECT_EQ(Highlighted(), std::vector<int>{ToolIndex::Oar});
    Key("4");
    EXPECT_EQ(Held(), ToolIndex::Oar) << "no fourth button is shown";
    Key("2");
    EXPECT_EQ(Held(), ToolIndex::Shoes);
    EXPECT_EQ(Highlighted(), std::vector<int>{ToolIndex::Shoes});
}

TEST_F(ToolButtonKeysTest, TheHighlightFollowsEverySwitchAndOnlyShownButtonsWearIt) {
    controller->SwitchTools({ToolIndex::Shoes, ToolIndex::Axe, ToolIndex::Hammer}, false);
    test.Frame();
    EXPECT_EQ(Highlighted(), std::vector<int>{ToolIndex::Shoes});

    // A switch that does not come from a button (the level's start, a tutorial): the next frame
    // shows it.
    player->currentToolSwitch->Toolswitch(ToolIndex::Hammer);
    test.Frame();
    EXPECT_EQ(Highlighted(), std::vector<int>{ToolIndex::Hammer});

    controller->SwitchTools({ToolIndex::Oar, ToolIndex::Axe}, false);
    test.Frame();
    EXPECT_EQ(Highlighted(), std::vector<int>{}) << "the hammer has no button any more";
    player->currentToolSwitch->Toolswitch(ToolIndex::Axe);
    test.Frame();
    EXPECT_EQ(Highlighted(), std::vector<int>{ToolIndex::Axe});

    LevelManager::_currentLevel->playerChar = nullptr;
    test.Frame();
    EXPECT_EQ(Highlighted(), std::vector<int>{}) << "no player, nothing held";
}

// The HUD's own keys: space starts the race from the before-game panel, and each tool button
// answers to its number.
TEST(HudKeysTest, SpaceStartsTheRaceAndTheToolButtonsAnswerToTheirNumbers) {
    GameScene s;
    Input::Reset();
    Ref<SwitchToolController> tools = SwitchToolController::I();
    ASSERT_TRUE(tools);
    for (size_t i = 0; i < tools->ButtonHolders.size(); ++i) {
        const ButtonHolder& holder = tools->ButtonHolders[i];
        EXPECT_EQ(holder.buttonTransform->GetComponent<Button>()->keys,
                  std::vector<std::string>{std::to_string(i + 1)});
        ASSERT_TRUE(holder.selected) << "button " << i << " has a highlight";
        ASSERT_TRUE(holder.dimmed) << "button " << i << " has a shade";
        EXPECT_FALSE(holder.selected->activeSelf());
    }

    auto space = [&] {
        Input::BeginFrame();
        Input::PressKey("space");
        UiEvents::Process(s.scene());
        s.Frame();
        Input::BeginFrame();
        Input::ReleaseKey("space");
        s.Frame();
    };
    s.RunFor(1.0);
    space();
    EXPECT_TRUE(s.log().Contains("info: It's not startable"))
        << "space is a tap on start: refused during the fade";
    s.RunUntilStartable();
    space();
    EXPECT_TRUE(s.log().Contains("info: Start : 1"));
    s.RunFor(3.0);
    EXPECT_TRUE(GameManager::CanPlay);
    // The held tool's button wears the highlight, every other shown button the shade.
    int highlighted = 0;
    for (const ButtonHolder& holder : tools->ButtonHolders) {
        bool shown = holder.buttonTransform->gameObject()->activeSelf();
        highlighted += holder.selected->activeSelf();
        EXPECT_EQ(holder.dimmed->activeSelf(), shown && !holder.selected->activeSelf()) << holder.toolindex;
    }
    EXPECT_EQ(highlighted, 1);
    Input::Reset();
}

}  // namespace
