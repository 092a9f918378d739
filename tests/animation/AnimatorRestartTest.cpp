/*
 * Tests whether an animator resumes or starts over when it is shown again. Two figures that differ
 * only in `restartWhenShown` play the same clip, are hidden and shown together, and have the
 * height of their body read as a measure of clip time. The last test checks the same option in the
 * game scene, on the flash of the win panel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

namespace {

// Body rises linearly from 0 to 1 over 2 s (looping), so its height reads as the clip time.
std::shared_ptr<const AnimationClip> Lift() {
    // The body rises by 0.5 per second, so a height of 0.25 means that 0.5 s of the clip have
    // passed.
    return std::make_shared<const AnimationClip>(AnimationClip::FromJson(nlohmann::json::parse(R"({
        "duration": 2, "loop": true,
        "tracks": [{"path": "Body", "property": "localPosition", "keys": [[0, [0, 0, 0]], [2, [0, 1, 0]]]}]})"),
                                                                         "the lift clip"));
}

// The pointers belong to the scene and are valid only while its engine lives.
struct Figure {
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    Animator* animator = nullptr;
    float height() const { return body->transform().localPosition().y; }
};

Figure MakeFigure(Scene& scene, bool restartWhenShown) {
    Figure f;
    f.root = scene.CreateObject("Flash");
    f.root->SetActive(false);  // fields are set before the animator wakes
    f.body = scene.CreateObject("Body", f.root);
    f.animator = f.root->AddComponent<Animator>();
    f.animator->states = {AnimatorState{"Pulse", Lift(), 1.0f, std::nullopt}};
    f.animator->defaultState = "Pulse";
    f.animator->restartWhenShown = restartWhenShown;
    f.root->SetActive(true);
    return f;
}

TEST(AnimatorRestartTest, ShownAgainAStateStartsOverOnlyWithRestartWhenShown) {
    TestEngine test(50.0);
    Figure resumes = MakeFigure(test.scene(), false);
    Figure restarts = MakeFigure(test.scene(), true);
    test.Frame();
    EXPECT_NEAR(restarts.height(), 0.0f, 1e-4f) << "the first showing starts at the beginning as always";
    test.RunFor(1.0);
    for (Figure* f : {&resumes, &restarts}) EXPECT_NEAR(f->height(), 0.5f, 0.02f);

    // Hidden for a while, as a flash between two panel changes: its time stands still.
    for (Figure* f : {&resumes, &restarts}) f->root->SetActive(false);
    // Had the time run on while hidden, the clip would stand at 1.6 s and the height at 0.8.
    test.RunFor(0.6);
    for (Figure* f : {&resumes, &restarts}) f->root->SetActive(true);
    test.Frame();
    // One frame at 50 per second is 0.02 s, which adds 0.01 to the 0.5 reached before hiding.
    EXPECT_NEAR(resumes.height(), 0.51f, 0.02f) << "without the option it carries on where it stopped";
    EXPECT_NEAR(restarts.height(), 0.0f, 1e-4f) << "with it, from its first frame";
    EXPECT_EQ(restarts.animator->currentState(), "Pulse");
    test.RunFor(0.5);
    EXPECT_NEAR(restarts.height(), 0.25f, 0.02f);

    // Disabling the animator alone counts the same as hiding its object.
    restarts.animator->SetEnabled(false);
    test.Frame();
    restarts.animator->SetEnabled(true);
    test.Frame();
    EXPECT_NEAR(restarts.height(), 0.0f, 1e-4f);
}

TEST(AnimatorRestartTest, TheWinFlashStartsOverEachTimeTheWinPanelIsShown) {
    GameScene s;
    s.RunUntilStartable();
    Animator* flash = s.ui()._blinkObject->GetComponent<Animator>();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->restartWhenShown);
    s.ui().SetUI(UIState::Win, true);
    s.RunFor(0.7);
    float first = flash->normalizedTime();
    // Makes sure the flash has moved well past its start, since the check below would otherwise
    // pass without a restart.
    EXPECT_GT(first, 0.2f);
    // Win is already the current state. Setting it once more must still hide and show the flash,
    // or its time would simply run on.
    s.ui().SetUI(UIState::Win, true);
    s.Frames(2);
    EXPECT_LT(flash->normalizedTime(), 0.05f) << "the blink shows it again from its start";
}

}  // namespace
