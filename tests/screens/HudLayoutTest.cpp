/*
 * Drives a real game scene through a session by pressing HUD buttons by name and advancing game
 * time, then measures what is on screen at each stop. ExpectATidyScreen gathers the showing
 * labels, buttons and images once, lays the HUD out for each shape in kScreens, and turns every
 * element into a Box in canvas units, so that all checks are plain rectangle comparisons. The
 * steps share one scene, so their order matters: a tap needs time to run before its result can be
 * measured, and the layout is put back to the first shape after each measurement. Two further
 * tests check which button takes a tap at a given point and how the tool buttons are bound to
 * their controller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Text.h"
#include "racers/SwitchToolController.h"
#include "session/LandscapeLayout.h"
#include "session/TutorialManager.h"
#include "tests/support/FontsFixture.h"
#include "tests/support/GameScene.h"

// The HUD's layout on the phone shapes it must serve, screen by screen of a session: every label
// is set at its own size (none had to shrink to fit), no two labels overlap, no label sits under a
// button it does not belong to, buttons are big enough to tap and apart, and nothing leaves the
// screen. Measured from the layout itself, so no rendering is needed.

namespace {
struct Box {
    glm::vec2 min{0.0f}, max{0.0f};
    std::string what;

    // The comparisons are strict, so boxes that merely touch do not overlap: spans 0 to 10 and 10
    // to 20 fail on 10 < 10.
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool Inside(glm::vec2 canvas) const {
        // One canvas unit of tolerance for rounding: on a canvas 1080 wide, a right edge at 1080.6
        // passes and one at 1081.5 does not.
        constexpr float slack = 1.0f;
        return min.x >= -slack && min.y >= -slack && max.x <= canvas.x + slack && max.y <= canvas.y + slack;
    }
};

// Names the object from the root down, as in "Canvas/Panel/Label", so that a failure message tells
// apart objects sharing a name.
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

// The walk starts at the object itself, so an object counts as its own ancestor. That also excuses
// a label sitting on the very object that holds the button.
bool IsAncestor(const GameObject& ancestor, const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

// Depth first, parent before children, so of several objects with one name the first in child
// order wins. Inactive objects are found too, which is why Tap checks for activity separately.
GameObject* FindNamed(GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (size_t i = 0; i < root.childCount(); ++i)
        if (GameObject* found = FindNamed(*root.child(i), name)) return found;
    return nullptr;
}

// Phone portraits from 9:16 to 9:21 and a 3:4 window on a desktop, then the same turned to
// landscape, in pixels.
const glm::ivec2 kScreens[] = {{1080, 1920}, {1080, 2340}, {1080, 2520}, {1080, 1440},
                               {1920, 1080}, {2340, 1080}, {2520, 1080}, {1440, 1080}};
constexpr float kSmallestButton = 110.0f;  // about 7 mm across on a 6-inch phone

// GoogleTest constructs the fixture anew for each test, so taps and races in one test do not carry
// over into the next one's scene.
class HudLayoutTest : public FontsFixture {
protected:
    // Long values where they can grow: a three-digit next level and a five-digit wallet.
    GameScene s{"Scenes/Main", [](Settings& settings) {
                    settings.SetInt("Level", 98);
                    settings.SetInt("Coin", 12345);
                }};

    GameObject& hud() { return *s.ui().gameObject(); }

    // Clicks the component directly without asking which button lies at a point, so this does not
    // show that a finger could reach it; the settings test uses UiEvents::ButtonAt for that. A
    // failed ASSERT returns from this helper only, and the calling test runs on.
    void Tap(const std::string& name) {
        GameObject* object = FindNamed(hud(), name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->activeInHierarchy()) << name << " is not on screen";
        object->GetComponent<Button>()->Click();
    }

    // The countdown's numbers pop in one at a time (a little larger at first) and are scaled to
    // nothing once GO! is over.
    void ExpectCountdownShowing(const std::string& number) {
        GameObject& countdown = *s.ui().startGameCountDownObj;
        ASSERT_TRUE(countdown.activeInHierarchy());
        // Each child is checked, so two numbers showing at once fail. A name that matches no child
        // asks for all of them to be hidden.
        for (size_t i = 0; i < countdown.childCount(); ++i) {
            const GameObject& n = *countdown.child(i);
            if (n.name() == number)
                EXPECT_GE(n.transform().localScale().x, 0.9f) << n.name() << " should be showing";
            else
                EXPECT_EQ(n.transform().localScale().x, 0.0f) << n.name() << " should be hidden";
        }
    }

    // A faded-out group can still be active, so its alpha has to be checked as well.
    static bool Shown(const GameObject& object) {
        return object.activeInHierarchy() && CanvasGroup::AlphaAt(object) > 0.01f;
    }

    // Where the letters of a label are: from the capitals' top to the descenders, line by line.
    static Box Ink(const Text& text, glm::vec2 canvas, float& setSize) {
        RectElement::Frame frame = text.GetComponent<RectElement>()->CanvasFrame(canvas);
        TextLayout layout = fonts_->Layout(text.text, text.fontSize, text.bold, text.alignment, frame.size);
        setSize = layout.fontSize;
        FontAtlas::Metrics metrics = fonts_->metrics(text.bold);
        // The box starts inside out so that the first line replaces both corners. A layout without
        // lines leaves it that way, with a negative size, and the caller skips it.
        Box box{glm::vec2(1e9f), glm::vec2(-1e9f), PathOf(*text.gameObject()) + " \"" + text.text + "\""};
        for (const TextLayout::Line& line : layout.lines) {
            // y grows downwards, so subtracting the capitals' height moves up from the baseline.
            // The descender is a negative metric, so subtracting it moves down: with baseline 100,
            // size 40, capitals 0.7 and descender -0.2, the ink runs from 72 to 108.
            glm::vec2 top(line.x, line.baseline - metrics.capHeight * layout.fontSize);
            glm::vec2 bottom(line.x + line.width, line.baseline - metrics.descender * layout.fontSize);
            // The layout is in the label's own units; the frame's scale and origin bring it onto
            // the canvas, where labels and buttons can be compared.
            box.min = glm::min(box.min, frame.origin + frame.scale * top);
            box.max = glm::max(box.max, frame.origin + frame.scale * bottom);
        }
        return box;
    }

    static Box RectBox(const RectElement& rect, glm::vec2 canvas) {
        // ScreenRect gives a corner and a size, not two corners: (100, 50, 200, 80) becomes a box
        // from (100, 50) to (300, 130).
        glm::vec4 r = rect.ScreenRect(canvas);
        return {{r.x, r.y}, {r.x + r.z, r.y + r.w}, PathOf(*rect.gameObject())};
    }

    // Adds the components in tree order and leaves out the whole branch below a hidden object. A
    // RectElement is required because the measuring code dereferences it unchecked.
    template <class T>
    void Collect(GameObject& object, std::vector<const T*>& found) {
        if (!Shown(object)) return;
        if (const T* c = object.GetComponent<T>(); c && c->enabled() && object.GetComponent<RectElement>())
            found.push_back(c);
        for (size_t i = 0; i < object.childCount(); ++i) Collect(*object.child(i), found);
    }

    void ExpectATidyScreen(const std::string& screen) {
        std::vector<const Text*> texts;
        std::vector<const Button*> buttons;
        std::vector<const Image*> images;
        Collect(hud(), texts);
        Collect(hud(), buttons);
        Collect(hud(), images);
        // With no labels the loops below would have nothing to compare and would pass without
        // testing anything.
        ASSERT_FALSE(texts.empty()) << screen;
        auto* layout = s.scene().FindObjectOfType<LandscapeLayout>();
        ASSERT_NE(layout, nullptr);
        for (glm::ivec2 pixels : kScreens) {
            layout->Apply(pixels);
            // Read after Apply, so that the size belongs to the shape being measured and not to
            // the previous one.
            const glm::vec2 canvas = layout->canvas->CanvasSize(glm::vec2(pixels));
            SCOPED_TRACE(screen + " on a " + std::to_string(pixels.x) + " x " + std::to_string(pixels.y) +
                         " screen, a " + std::to_string(int(canvas.x)) + " x " +
                         std::to_string(int(canvas.y)) + " canvas");
            std::vector<std::pair<Box, const Text*>> labels;
            for (const Text* text : texts) {
                if (text->text.empty()) continue;
                float setSize = 0.0f;
                Box ink = Ink(*text, canvas, setSize);
                if (ink.max.x - ink.min.x < 1.0f || ink.max.y - ink.min.y < 1.0f) continue;  // scaled away
                EXPECT_FLOAT_EQ(setSize, text->fontSize) << ink.what << " had to shrink to fit its box";
                EXPECT_TRUE(ink.Inside(canvas)) << ink.what << " leaves the screen";
                // The list holds only the labels measured before this one, so each pair is
                // compared once and no label meets itself.
                for (const auto& [other, otherText] : labels)
                    EXPECT_FALSE(ink.Overlaps(other)) << ink.what << " overlaps " << other.what;
                for (const Button* button : buttons) {
                    if (IsAncestor(*button->gameObject(), *text->gameObject())) continue;
                    Box area = RectBox(*button->GetComponent<RectElement>(), canvas);
                    EXPECT_FALSE(ink.Overlaps(area)) << ink.what << " lies under the button " << area.what;
                }
                labels.emplace_back(ink, text);
            }
            std::vector<Box> areas;
            for (const Button* button : buttons) {
                Box area = RectBox(*button->GetComponent<RectElement>(), canvas);
                EXPECT_GE(area.max.x - area.min.x, kSmallestButton) << area.what << " is too narrow to tap";
                EXPECT_GE(area.max.y - area.min.y, kSmallestButton) << area.what << " is too low to tap";
                for (const Box& other : areas)
                    EXPECT_FALSE(area.Overlaps(other)) << area.what << " overlaps " << other.what;
                areas.push_back(area);
            }
            // Images are held only to the screen's edges; they may overlap, since labels and
            // buttons are drawn over plates.
            for (const Image* image : images) {
                Box area = RectBox(*image->GetComponent<RectElement>(), canvas);
                EXPECT_TRUE(area.Inside(canvas)) << area.what << " leaves the screen";
            }
        }
        // The session continues after the measurement, so the HUD goes back to the upright 1080 x
        // 1920 shape.
        layout->Apply(kScreens[0]);
    }
};

TEST_F(HudLayoutTest, EveryScreenOfASessionFitsEveryPhoneShape) {
    ASSERT_TRUE(fonts_->loaded());
    s.RunUntilStartable();
    s.RunFor(2);  // the wallet has counted up to its stored value
    ASSERT_EQ(s.ui()._coinText->text, "12345");
    ExpectATidyScreen("before the race");

    Tap("SettingsButton");
    s.RunFor(1.2);
    ExpectATidyScreen("before the race, settings open");
    // The second tap closes the drop-down again, so that the race starts from the ordinary screen.
    Tap("SettingsButton");
    s.RunFor(1.2);

    Tap("StartButton");
    s.RunFor(1.0);
    ExpectCountdownShowing("Two");
    ExpectATidyScreen("the countdown");
    // Together with the second above this is 3.6 s after the tap, just past the countdown's 3.4 s.
    s.RunFor(2.6);
    ExpectCountdownShowing("");
    // The stored level 98 puts 100 on the next level's badge, two higher, which gives the three
    // digits the layout has to hold.
    ASSERT_EQ(s.ui()._inGameNextLevelText->text, "100");
    ExpectATidyScreen("the race");

    // A tutorial with every tool on the buttons and the longest message, the lit button at the top
    // of its pulse.
    SwitchToolController::I()->SwitchTools({0, 1, 2, 3, 4}, false);
    TutorialManager::Instance()->ShowTutorial(Tutorial::TutorialEnum::Hammer);
    s.RunFor(1.0);
    ExpectATidyScreen("a tutorial");
    TutorialManager::Instance()->FinishTutorial();
    s.RunFor(1.5);  // back at normal speed

    s.game().WinGame();
    // The panel comes 2.5 s after the win, so the claim button is due at 4.7 s and has half a
    // second to settle.
    s.RunFor(5.2);  // the claim button comes last, 2.2 s into the panel
    ExpectATidyScreen("the win panel");

    Tap("ClaimButton");
    // The first race ended in a win, so the fail panel needs a second race, started from the
    // beginning.
    s.RunUntilStartable();
    Tap("StartButton");
    s.RunFor(1.0);
    ExpectCountdownShowing("Two");  // the start button replays it for every race
    s.RunFor(2.6);
    s.game().Fail();
    s.RunFor(0.5);
    ExpectATidyScreen("the fail panel");
}

TEST_F(HudLayoutTest, SettingsTogglesTakeTapsOnlyWhileTheyShow) {
    s.RunUntilStartable();
    const glm::vec2 canvas(1080, 1920);
    // Returns a name even when no button is hit, so a failed comparison prints what took the tap.
    auto buttonAt = [&](glm::vec2 point) -> std::string {
        Button* button = UiEvents::ButtonAt(s.scene(), canvas, point);
        return button ? button->gameObject()->name() : "nothing";
    };
    // Where the toggles come out, one below the other under the gear.
    const glm::vec2 gear(974, 104), music(974, 274), effects(974, 444), haptics(974, 614);
    for (glm::vec2 edge : {gear + glm::vec2(0, 70), gear - glm::vec2(70, 0), gear + glm::vec2(0, -70)})
        EXPECT_EQ(buttonAt(edge), "SettingsButton")
            << "the closed toggles hide under the gear, which takes the taps";
    for (glm::vec2 spot : {music, effects, haptics}) EXPECT_EQ(buttonAt(spot), "nothing");

    Tap("SettingsButton");
    s.RunFor(1.2);
    EXPECT_EQ(buttonAt(gear), "SettingsButton");
    EXPECT_EQ(buttonAt(music), "MusicButton");
    EXPECT_EQ(buttonAt(effects), "SfxButton");
    EXPECT_EQ(buttonAt(haptics), "HapticButton");
    // Remembered before the click, so the test holds whichever way the setting starts: if it was
    // on, the icon must now be the "off" one.
    bool haptic = s.game().isHapticEnabled;
    UiEvents::ButtonAt(s.scene(), canvas, haptics)->Click();
    EXPECT_NE(s.game().isHapticEnabled, haptic);
    EXPECT_EQ(s.ui().toggleHapticButton->GetComponent<Image>()->sprite,
              haptic ? "icon:haptic_off" : "icon:haptic_on");

    Tap("SettingsButton");
    s.RunFor(1.2);
    for (glm::vec2 spot : {music, effects, haptics}) EXPECT_EQ(buttonAt(spot), "nothing") << "closed again";
}
TEST_F(HudLayoutTest, ToolButtonsAreWiredToTheToolController) {
    s.RunUntilStartable();
    Ref<SwitchToolController> tools = SwitchToolController::I();
    ASSERT_TRUE(tools) << "found while the race panel is hidden, when the level lays out its tools";
    ASSERT_EQ(tools->ButtonHolders.size(), 5u);
    for (size_t i = 0; i < tools->ButtonHolders.size(); ++i) {
        const ButtonHolder& holder = tools->ButtonHolders[i];
        const EventList& click = holder.buttonTransform->GetComponent<Button>()->onClick;
        // A second call on the list would make one tap act twice.
        ASSERT_EQ(click.calls.size(), 1u);
        EXPECT_EQ(click.calls[0].method, "SwitchButtonClickedAt");
        // The argument is the button's place in the row, not its tool's number; the sprite below
        // is looked up by toolindex instead.
        EXPECT_EQ(click.calls[0].args.at(0), static_cast<int>(i))
            << "button " << i << " reports its own place";
        EXPECT_EQ(holder.img->sprite, tools->buttonSprites.at(static_cast<size_t>(holder.toolindex)));
    }

    const glm::vec2 canvas(1080, 1920);
    // Taken while the original row is laid out, to compare with the row after it has been cut to
    // three tools.
    glm::vec4 first = tools->ButtonHolders[0].buttonTransform->ScreenRect(canvas);
    tools->SwitchTools({3, 0, 4}, false);
    std::vector<std::string> shown;
    for (const ButtonHolder& holder : tools->ButtonHolders)
        if (holder.buttonTransform->gameObject()->activeSelf()) shown.push_back(holder.img->sprite);
    // Tools fill the holders in the order of the list, not by number: 3 is the pickaxe, 0 the
    // shoes and 4 the oar. The holders left over are inactive and add nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{"icon:pickaxe", "icon:shoes", "icon:oar"}));
    EXPECT_EQ(tools->ButtonHolders[0].buttonTransform->ScreenRect(canvas), first)
        << "the buttons keep their places when the controller resizes their row";
}
}  // namespace
