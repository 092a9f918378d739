/*
 * Clicks buttons from the keyboard and checks which ones answer. Buttons from MakeButton add their
 * name to clicks, so one vector shows both who was clicked and in what order. Input for a frame
 * runs as BeginFrame, then key changes, then UiEvents::Process; a key counts as newly pressed only
 * in the frame that began just before it went down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/InputScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"
#include "tests/support/TestEngine.h"

namespace {

class ButtonKeysTest : public ::testing::Test {
protected:
    // Key state lives in the static Input and would leak from one test into the next.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }

    Button* MakeButton(const std::string& name, std::vector<std::string> keys, GameObject* parent = nullptr) {
        GameObject* object = test.scene().CreateObject(name, parent);
        object->AddComponent<RectElement>();
        auto* button = object->AddComponent<Button>();
        button->keys = std::move(keys);
        // The listener copies name because the parameter is gone by the time a click arrives.
        button->onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    // The UI pass of one frame in which these keys went down.
    void Press(const std::vector<std::string>& keys) {
        Input::BeginFrame();
        for (const std::string& key : keys) Input::PressKey(key);
        UiEvents::Process(test.scene());
        test.Frame();
        // The release gets a frame of its own, so a later Press of the same key is a new press.
        Input::BeginFrame();
        for (const std::string& key : keys) Input::ReleaseKey(key);
        UiEvents::Process(test.scene());
    }

    TestEngine test;
    std::vector<std::string> clicks;
};

TEST_F(ButtonKeysTest, AKeyClicksEachShownInteractableButtonListingItOnce) {
    MakeButton("Start", {"space"});
    MakeButton("Claim", {"Space", "return"});
    MakeButton("Disabled", {"space"})->interactable = false;
    MakeButton("Hidden", {"space"})->gameObject()->SetActive(false);
    GameObject* panel = test.scene().CreateObject("Panel");
    // The button's own flag stays on here; the group above it is what blocks the click.
    panel->AddComponent<CanvasGroup>()->interactable = false;
    MakeButton("InLockedPanel", {"space"}, panel);
    MakeButton("Tool", {"1"});

    Press({"SPACE"});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start", "Claim"}));
    clicks.clear();
    Press({"space", "return"});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start", "Claim"})) << "two of its keys at once: one click";
    clicks.clear();

    // Held down, a key clicks once: only the frame it goes down counts.
    Input::BeginFrame();
    Input::PressKey("1");
    UiEvents::Process(test.scene());
    for (int i = 0; i < 3; ++i) {
        // The key is not released, so these frames see it held but not newly down.
        Input::BeginFrame();
        UiEvents::Process(test.scene());
    }
    EXPECT_EQ(clicks, std::vector<std::string>{"Tool"});
}

TEST_F(ButtonKeysTest, AScriptedKeyLineClicksTheButtonOfThatKey) {
    MakeButton("Start", {"space"});
    InputScript script = InputScript::ParseText("0.5 key space\n", "keys.txt");
    for (int frame = 0; frame < 60; ++frame) {
        Input::BeginFrame();
        // The script line asks for space at 0.5 seconds. The script must run after BeginFrame and
        // before Process, so that its key press belongs to the frame Process looks at.
        script.Update(test.scene(), test.engine().clock().unscaledTime);
        UiEvents::Process(test.scene());
        test.Frame();
    }
    EXPECT_EQ(clicks, std::vector<std::string>{"Start"});
}

}  // namespace
