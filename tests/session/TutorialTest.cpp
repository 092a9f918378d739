/*
 * Runs the tutorial and the hint through simulated frames and reads the result back from the
 * button row, the label and the time scale. The fixture adds a time-scale owner and a tutorial
 * manager to the row it inherits, and its small readers list tool indexes in row order for the
 * tests to compare. The usual path is to choose the offered tools with SwitchTools, show a
 * tutorial, let time pass or click a button, and then check buttons, hints, text and speed.
 * Trigger volumes are entered by direct calls, while the stall test lets physics stop the player.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Text.h"
#include "racers/TimeSwitch.h"
#include "session/Tutorial.h"
#include "session/TutorialManager.h"
#include "session/WrongToolHint.h"
#include "tests/racers/ToolRowFixture.h"

// The tutorial and the wrong-tool hint on the row of five tool buttons, with the real player
// template, a time-scale owner tuned as in the main scene, and a tutorial text label.

namespace {

using Tool = Tutorial::TutorialEnum;

class TutorialTest : public ToolRowWorld {
protected:
    void SetUp() override {
        ToolRowWorld::SetUp();
        GameObject* clock = scene().CreateObject("Time");
        // The object stays inactive until the speeds are filled in, so the component first becomes
        // active with its final tuning.
        clock->SetActive(false);
        time = clock->AddComponent<TimeSwitch>();
        time->changeSpeed = 6.0f;
        time->SlowTime = time->FasterTime = {6.0f, 6.0f};
        clock->SetActive(true);

        GameObject* text = scene().CreateObject("TutorialText");
        text->SetActive(false);
        GameObject* manager = scene().CreateObject("Tutorial");
        tutorial = manager->AddComponent<TutorialManager>();
        tutorial->tutorialtext = text->AddComponent<Text>();
        // These do not follow the tool index: the hammer's text is fourth, although its index is
        // one of 0 to 2, since later tests offer it through {0, 1, 2}.
        tutorial->tutorialTexts = {"shoes!", "axe!", "pickaxe!", "hammer!", "oar!"};
        test.Frame();
    }

    // Takes a place in the row, not a tool index. After SwitchTools({4, 3, 2, 1, 0}) position 0
    // holds tool 4. The position must be inside the row, as nothing checks it here.
    Button& ButtonOf(int position) {
        return *controller->ButtonHolders[position].buttonTransform->GetComponent<Button>();
    }
    // The hint is the first child of the button object, so reordering the children would make
    // these tests watch the wrong object.
    GameObject& HintOf(int position) { return *ButtonOf(position).gameObject()->child(0); }
    // The tool index of every shown button that can be tapped, and of every button with its hint up.
    std::vector<int> Enabled() {
        // A hidden button may still be interactable, so both conditions are needed. The result
        // keeps the row order, which lets a comparison catch a wrong order as well as a wrong set.
        std::vector<int> enabled;
        for (size_t i = 0; i < controller->ButtonHolders.size(); ++i)
            if (ButtonOf(i).gameObject()->activeSelf() && ButtonOf(i).interactable)
                enabled.push_back(controller->ButtonHolders[i].toolindex);
        return enabled;
    }
    std::vector<int> Hinted() {
        // Hidden buttons are deliberately included here, unlike in Enabled: a hint lit on a button
        // that is not shown would otherwise go unnoticed.
        std::vector<int> hinted;
        for (size_t i = 0; i < controller->ButtonHolders.size(); ++i)
            if (HintOf(i).activeSelf()) hinted.push_back(controller->ButtonHolders[i].toolindex);
        return hinted;
    }
    bool TextShown() { return tutorial->tutorialtext->gameObject()->activeSelf(); }

    TimeSwitch* time = nullptr;
    TutorialManager* tutorial = nullptr;
};

// One manager goes through five rounds of show and finish, so a hint, text or disabled button left
// behind by one round fails the next.
TEST_F(TutorialTest, EachToolLightsTheButtonOfItsToolIndexWhereverThatButtonSits) {
    // Reversed, so that no button sits at the place of its tool index.
    controller->SwitchTools({4, 3, 2, 1, 0}, false);
    struct Case {
        Tool tool;
        int button;
        const char* text;
    };
    for (Case c :
         {Case{Tool::Hammer, ToolIndex::Hammer, "hammer!"},
          Case{Tool::Pickaxe, ToolIndex::Pickaxe, "pickaxe!"}, Case{Tool::Axe, ToolIndex::Axe, "axe!"},
          Case{Tool::Oar, ToolIndex::Oar, "oar!"}, Case{Tool::Shoes, ToolIndex::Shoes, "shoes!"}}) {
        SCOPED_TRACE(c.text);
        tutorial->ShowTutorial(c.tool);
        EXPECT_TRUE(tutorial->isTutorial);
        EXPECT_EQ(Enabled(), std::vector<int>{c.button}) << "only the tool to learn can be tapped";
        EXPECT_EQ(Hinted(), std::vector<int>{c.button});
        EXPECT_TRUE(TextShown());
        EXPECT_EQ(tutorial->tutorialtext->text, c.text);
        tutorial->FinishTutorial();
        // The extra parentheses keep the commas of the list from being read as separate macro
        // arguments; a list of one element needs none.
        EXPECT_EQ(Enabled(), (std::vector<int>{4, 3, 2, 1, 0}));
        EXPECT_TRUE(Hinted().empty());
        EXPECT_FALSE(TextShown());
    }

    // A value outside the tools is refused before anything shows.
    EXPECT_THROW(tutorial->ShowTutorial(static_cast<Tool>(7)), std::out_of_range);
    EXPECT_FALSE(tutorial->isTutorial);
    EXPECT_FALSE(TextShown());
    EXPECT_EQ(Enabled().size(), 5u);

    // A tool no shown button offers: no button to light, and every button stays usable, so the
    // first tap still ends the slow motion.
    controller->SwitchTools({0, 1}, false);
    tutorial->ShowTutorial(Tool::Oar);
    EXPECT_TRUE(tutorial->isTutorial);
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(Hinted().empty()) << "the hidden oar button is not lit";
    EXPECT_TRUE(test.log().Contains("warning: TutorialManager: no tool button shows the oar"));
}

TEST_F(TutorialTest, ThePulseKeepsItsRealTimePaceInSlowMotionAndEndsAtExactlyOne) {
    controller->SwitchTools({0, 1}, false);
    Transform& axe = ButtonOf(1).transform();
    tutorial->ShowTutorial(Tool::Axe);
    test.RunFor(1.0);
    // The slowdown is gradual: below 0.4 after one second, and settled at 0.3 by the check at two
    // and a half seconds.
    EXPECT_LT(Time::timeScale(), 0.4f) << "the game slides into slow motion";
    EXPECT_NEAR(axe.localScale().x, 1.2f, 0.01f) << "grown in one second of real time";
    EXPECT_EQ(axe.localScale().x, axe.localScale().z) << "on every axis";
    test.RunFor(1.0);
    EXPECT_NEAR(axe.localScale().x, 1.0f, 0.01f) << "and back in the next";
    // Half a second into the next cycle the button is growing again, so the pulse repeats and did
    // not merely end at its resting size.
    test.RunFor(0.5);
    EXPECT_GT(axe.localScale().x, 1.05f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
    // At speed 0.3 a real second holds 0.3 s of game time. Steps of 0.3 / 150 = 0.002 s divide
    // that into 150, so physics stays as fine as the real-time rate asks.
    EXPECT_NEAR(Time::fixedDeltaTime(), 0.3f / 150.0f, 0.01f / 150.0f) << "150 physics steps a real second";

    // The click comes in mid-pulse, with the scale above 1.05, so an exact 1 right afterwards can
    // only come from a reset.
    ButtonOf(1).Click();
    EXPECT_FALSE(tutorial->isTutorial);
    EXPECT_EQ(axe.localScale(), glm::vec3(1.0f));
    test.RunFor(2.0);
    EXPECT_EQ(axe.localScale(), glm::vec3(1.0f)) << "the pulse has stopped";
    EXPECT_EQ(Time::timeScale(), 1.0f) << "back at normal speed";
}

TEST_F(TutorialTest, OnlyATapOnTheLitButtonEndsItAndThatTapSwitchesTheTool) {
    Surface("ground", glm::vec3(0, -0.5f, 10), glm::vec3(3, 1, 40));
    AddPlayer(glm::vec3(0, 0.75f, 0));
    controller->SwitchTools({0, 1, 2}, false);
    test.Frame();
    tutorial->ShowTutorial(Tool::Axe);

    ButtonOf(0).Click();
    ButtonOf(2).Click();
    // Time passes before the check so that a tool switch which takes a few frames would show up
    // too.
    test.RunFor(0.3);
    EXPECT_TRUE(tutorial->isTutorial) << "taps on disabled buttons do nothing";
    EXPECT_EQ(Held(), ToolIndex::Shoes);

    ButtonOf(1).Click();
    EXPECT_FALSE(tutorial->isTutorial);
    EXPECT_EQ(Held(), ToolIndex::Axe);
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Hinted().empty());
    EXPECT_FALSE(TextShown());
    // No frame has run since the tap, so the target speed is checked; the running time scale needs
    // time to reach it.
    EXPECT_EQ(time->targetTime, 1.0f);
}

TEST_F(TutorialTest, TheBuiltInPlayerReadsATutorialForASecondThenTapsTheLitButton) {
    Surface("ground", glm::vec3(0, -0.5f, 10), glm::vec3(3, 1, 40));
    AddPlayer(glm::vec3(0, 0.75f, 0));
    controller->SwitchTools({0, 1, 2}, false);
    test.Frame();
    tutorial->ShowTutorial(Tool::Hammer);
    double shown = test.now();
    // The three-second limit turns a tutorial that is not ended into a failed expectation instead
    // of an endless loop.
    while (tutorial->isTutorial && test.now() - shown < 3.0) {
        test.Frame();
        // The tap has to come from this call. If the tutorial ended inside Frame, FollowTutorial
        // would find none and return false, as it does after the loop.
        EXPECT_TRUE(autoplay.FollowTutorial(*controller)) << "it steers nothing else meanwhile";
    }
    EXPECT_NEAR(test.now() - shown, autoplay.tutorialReadTime, 0.05);
    EXPECT_EQ(Held(), ToolIndex::Hammer);
    EXPECT_FALSE(autoplay.FollowTutorial(*controller));
}

TEST_F(TutorialTest, AVolumeFiresOnceForThePlayerAndOneReachedDuringATutorialOnlySetsTheButtons) {
    PlayerBehaviour& racer = AddPlayer(glm::vec3(0, 0.75f, 0));
    test.Frame();
    Collider* playerCollider = nullptr;
    // The racer may carry several colliders, and only one tagged "Player" will do as the visitor
    // of a volume.
    for (Collider* c : racer.gameObject()->GetComponentsInChildren<Collider>())
        if (c->CompareTag("Player")) playerCollider = c;
    ASSERT_TRUE(playerCollider);
    GameObject* bot = scene().CreateObject("Bot");
    bot->SetTag("enemy");
    Collider& botCollider = *bot->AddComponent<BoxCollider>();

    // Builds a volume without a collider, since the tests call OnTriggerEnter themselves and need
    // no physics contact.
    auto volume = [&](std::vector<int> tools, Tool tool) {
        GameObject* object = scene().CreateObject("Volume");
        Tutorial* t = object->AddComponent<Tutorial>();
        t->toolsList = std::move(tools);
        t->tutorial = tool;
        return t;
    };
    Tutorial* axe = volume({0, 1}, Tool::Axe);
    Tutorial* hammer = volume({0, 1, 2}, Tool::Hammer);

    axe->OnTriggerEnter(botCollider);
    EXPECT_FALSE(tutorial->isTutorial) << "a bot runs through";
    EXPECT_TRUE(axe->gameObject()->activeSelf());

    axe->OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(tutorial->isTutorial);
    EXPECT_EQ(Enabled(), std::vector<int>{1});
    EXPECT_FALSE(axe->gameObject()->activeSelf()) << "it fires once";

    // The axe tutorial is still running here. The row grows from {0, 1} to {0, 1, 2}, yet the
    // newly shown button must come up disabled, and the volume is used up although its own
    // tutorial was not shown.
    hammer->OnTriggerEnter(*playerCollider);
    EXPECT_EQ(AutoPlayer::OfferedTools(*controller), (std::vector<int>{0, 1, 2})) << "its buttons are shown";
    EXPECT_EQ(Enabled(), std::vector<int>{1}) << "but not its tutorial";
    EXPECT_EQ(Hinted(), std::vector<int>{1});
    EXPECT_EQ(tutorial->tutorialtext->text, "axe!");
    EXPECT_FALSE(hammer->gameObject()->activeSelf());

    // A restart during the tutorial builds another level: the tutorial ends with its own.
    GameObject* next = scene().CreateObject("Next level");
    LevelManager::_currentLevel = next->AddComponent<LevelScript>();
    // Nothing calls FinishTutorial: the changed current level is noticed during this frame. The
    // buttons then come back as the hammer volume left them, three and not two.
    test.Frame();
    EXPECT_FALSE(tutorial->isTutorial);
    EXPECT_EQ(time->targetTime, 1.0f);
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 1, 2}));
}

TEST_F(TutorialTest, AStalledPlayerWithTheWrongToolIsPointedAtTheRightButtonUntilItSwitches) {
    Surface("ground", glm::vec3(0, -0.5f, 10), glm::vec3(3, 1, 40));
    Surface("log", glm::vec3(0, 1.0f, 4.0f), glm::vec3(3, 2, 1));
    AddPlayer(glm::vec3(0, 0.75f, 0));
    controller->SwitchTools({0, 1}, false);
    scene().CreateObject("Hint")->AddComponent<WrongToolHint>();
    test.Frame();
    GameManager::CanPlay = true;
    player->ChangeCanPlay(true);

    // Low forward speed alone would also match the standing start, so the player must have passed
    // z = 1 before it counts as stalled.
    test.RunUntil(
        [&] { return player->mainRb->velocity().z < 0.5f && player->transform().position().z > 1.0f; }, 2.0);
    double stalled = test.now();
    test.RunFor(1.3);
    EXPECT_TRUE(Hinted().empty()) << "not before about 1.5 s at the logs";
    test.RunUntil([&] { return !Hinted().empty(); }, 1.0);
    EXPECT_NEAR(test.now() - stalled, 1.5, 0.1);
    EXPECT_EQ(Hinted(), std::vector<int>{ToolIndex::Axe});
    test.RunFor(0.5);
    EXPECT_GT(ButtonOf(1).transform().localScale().x, 1.02f) << "the axe button pulses";
    EXPECT_EQ(Time::timeScale(), 1.0f) << "without slow motion";
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 1})) << "and every button stays usable";
    EXPECT_FALSE(tutorial->isTutorial);
    test.RunFor(2.0);
    EXPECT_EQ(Hinted(), std::vector<int>{ToolIndex::Axe}) << "until the player switches";

    // The hint is checked one frame after the click, once the scene has had a chance to react to
    // the new tool.
    ButtonOf(1).Click();
    test.Frame();
    EXPECT_EQ(Held(), ToolIndex::Axe);
    EXPECT_TRUE(Hinted().empty());
    EXPECT_EQ(ButtonOf(1).transform().localScale(), glm::vec3(1.0f));
    // Three seconds is twice the waiting time of about 1.5 s, so a wait that had started again
    // would have lit a hint by now.
    test.RunFor(3.0);
    EXPECT_TRUE(Hinted().empty()) << "the right tool at the logs: no hint";
}

}  // namespace
