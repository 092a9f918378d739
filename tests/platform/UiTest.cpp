/*
 * Checks UI layout, canvas scaling, group opacity, button presses, input edges and tweens. The
 * fixture owns an Engine whose input handler feeds a stored pointer position and button state into
 * the static Input and then lets UiEvents process the scene, so a test moves the pointer by
 * setting two fields and running one frame. Input's canvas size and the resource root are shared
 * by the whole process, so the fixture and TempResources put them back when they are destroyed.
 * The layout, scaling and raw input tests call the classes directly and run no frames.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/RegisterUiTypes.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"

namespace {

constexpr glm::vec2 kCanvas{1080.0f, 1920.0f};
constexpr double kFrame = 1.0 / 60.0;

// Counts what the scene's bound calls do to it; Fail stands for a handler with a bug.
class UiTestCounter : public Component {
public:
    int total = 0;
    void Add(int amount) { total += amount; }
    void Fail() { throw std::out_of_range("index 7 is out of range"); }
};

// Points the global resource root at a fresh temporary directory for its lifetime, then restores
// the old root and deletes the directory.
class TempResources {
public:
    // The old root is saved in the initialiser, before the body replaces it.
    TempResources() : previous_(Resources::Root()) {
        static std::atomic<unsigned> counter{0};
        // The process id separates test processes running side by side, the counter separates
        // instances within one process, and the random number avoids a directory left behind by an
        // earlier process with the same id.
        root_ = std::filesystem::temp_directory_path() /
                ("sidelane-ui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "Scenes");
        Resources::SetRoot(root_);
        // Resources cached under the old root must not answer for the same paths under the new
        // one. The destructor clears the cache again for the opposite reason.
        Resources::ClearCache();
    }
    ~TempResources() {
        Resources::SetRoot(previous_);
        Resources::ClearCache();
        std::error_code ignored;
        // The error_code overload reports failure without throwing a filesystem error, which would
        // end the process if it escaped a destructor.
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy would restore the root and delete the directory a second time, while the other object
    // still relied on them.
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    void Write(const std::string& path, const std::string& json) {
        // The path is given without its extension. The temporary stream closes at the end of the
        // statement, so the text is in the file before a load reads it. Only the Scenes folder has
        // been created.
        std::ofstream(root_ / (path + ".json")) << json;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        // Clears held keys and buttons left by an earlier test, since Input is static and outlives
        // each fixture.
        Input::Reset();
        RegisterUiTypes();
        TypeRegistry::Get()
            .Register<UiTestCounter>("UiTestCounter")
            .Method("Add", &UiTestCounter::Add)
            .Method("Fail", &UiTestCounter::Fail);
        Input::SetCanvasSize(kCanvas);
        // The handler reads pointer_ and down_ when a frame runs, not when it is set. The order
        // matters: BeginFrame drops the previous frame's edges, SetPointer records the new ones,
        // and Process acts on them. With BeginFrame after SetPointer, a press would be wiped
        // before any button saw it.
        engine_.SetInputHandler([this] {
            Input::BeginFrame();
            Input::SetPointer(pointer_, down_);
            UiEvents::Process(engine_.scene());
        });
    }
    ~UiTest() override {
        Input::Reset();
        Input::SetCanvasSize(previousCanvas_);
    }

    // A UI element with the anchors meeting at `anchor`, its pivot there too.
    GameObject* Element(const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 position,
                        glm::vec2 size) {
        GameObject* object = engine_.scene().CreateObject(name, parent);
        auto* rect = object->AddComponent<RectElement>();
        // With both anchors on one point the parent's size adds nothing, so sizeDelta is the
        // element's full size and position is the offset of the pivot from that point.
        rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        return object;
    }
    // A button covering x0..x1, y0..y1 of the canvas that counts its clicks.
    Button* CountingButton(const std::string& name, glm::vec4 rect, int& clicks,
                           GameObject* parent = nullptr) {
        // rect is read as position then size: {300, 300, 300, 300} covers 300 to 600 on both axes.
        GameObject* object = Element(name, parent, {0, 0}, {rect.x, rect.y}, {rect.z, rect.w});
        object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        // Captures the caller's counter by reference, so that variable has to outlive every click
        // on the button.
        button->onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
    void PointerFrame(glm::vec2 position, bool down) {
        pointer_ = position;
        down_ = down;
        engine_.Frame(kFrame);
    }
    // Takes two frames, one for the press edge and one for the release, because a click comes on
    // release.
    void Tap(glm::vec2 position) {
        PointerFrame(position, true);
        PointerFrame(position, false);
    }

    // Initialised before the constructor body sets kCanvas, so it holds the size that was in force
    // before this test.
    glm::vec2 previousCanvas_ = Input::canvasSize();
    Engine engine_;
    LogCapture log_;
    glm::vec2 pointer_{0.0f};
    bool down_ = false;
};

void ExpectRect(glm::vec4 expected, glm::vec4 actual, const std::string& label) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-3f) << label << " component " << i;
}

TEST_F(UiTest, RectsFollowAnchorsPivotsAndScale) {
    auto* centred =
        Element("Centred", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 100})->GetComponent<RectElement>();
    // The centre of 1080 by 1920 is (540, 960); taking off half the size of 100 gives (490, 910).
    // On a canvas 2400 high the centre's y is 1200, hence 1150 in the next check.
    ExpectRect({490, 910, 100, 100}, centred->ScreenRect(), "default anchors, on the input's canvas");
    ExpectRect({490, 1150, 100, 100}, centred->ScreenRect({1080, 2400}), "default anchors, a taller canvas");
    EXPECT_TRUE(centred->Contains({500, 920}));
    EXPECT_FALSE(centred->Contains({500, 920}, {1080, 2400}));

    GameObject* panel = Element("Panel", nullptr, {0, 0}, {100, 200}, {400, 300});
    // sizeDelta is added to the span between the anchors, so once they are stretched to the
    // panel's corners the size is 400 - 20 by 300 - 20. The centred pivot splits the loss into 10
    // on each side.
    auto* stretched = Element("Stretched", panel, {0, 0}, {0, 0}, {-20, -20})->GetComponent<RectElement>();
    stretched->anchorMax = {1, 1};
    stretched->pivot = {0.5f, 0.5f};
    ExpectRect({110, 210, 380, 280}, stretched->ScreenRect(kCanvas), "stretched inside a parent, y down");

    // The panel's bottom-right corner is (500, 500). The pivot lands 10 inside it at (490, 490),
    // and as the pivot is the element's own bottom-right corner, the rectangle starts at (440,
    // 450).
    auto* corner = Element("Corner", panel, {1, 1}, {-10, -10}, {50, 40})->GetComponent<RectElement>();
    ExpectRect({440, 450, 50, 40}, corner->ScreenRect(kCanvas), "bottom-right anchor");

    // Scaling the panel about its top-left pivot carries its children with it.
    panel->transform().SetLocalScale({2, 0.5f, 1});
    ExpectRect({100, 200, 800, 150}, panel->GetComponent<RectElement>()->ScreenRect(kCanvas), "scaled panel");
    // The corner lay (340, 250) from the panel's pivot. Scaled by 2 and 0.5 that is (680, 125),
    // which added to (100, 200) gives (780, 325), and its size turns from 50 by 40 into 100 by 20.
    ExpectRect({780, 325, 100, 20}, corner->ScreenRect(kCanvas), "child of the scaled panel");
    corner->transform().SetLocalScale({-1, 1, 1});
    // The pivot is the right edge at x 880, so the mirrored element runs from 880 to 980. The
    // reported width stays positive.
    ExpectRect({880, 325, 100, 20}, corner->ScreenRect(kCanvas), "mirrored about its own pivot");

    // Points exactly on the edges count as inside, on the near corner as well as the far one; one
    // unit beyond is outside.
    EXPECT_TRUE(corner->Contains({880, 325}, kCanvas));
    EXPECT_TRUE(corner->Contains({980, 345}, kCanvas));
    EXPECT_FALSE(corner->Contains({879, 330}, kCanvas));
    EXPECT_FALSE(corner->Contains({900, 346}, kCanvas));

    // The pivot lands on the point asked for, whatever the parent's scale.
    corner->SetCanvasPosition({500, 400}, kCanvas);
    glm::vec2 placed = corner->CanvasPosition(kCanvas);
    EXPECT_NEAR(placed.x, 500, 1e-3f);
    EXPECT_NEAR(placed.y, 400, 1e-3f);

    // A canvas root spans the whole canvas, whatever its own element says.
    GameObject* root = Element("Canvas", panel, {0, 0}, {300, 300}, {10, 10});
    root->AddComponent<Canvas>();
    auto* underRoot = Element("UnderRoot", root, {1, 1}, {0, 0}, {80, 60})->GetComponent<RectElement>();
    ExpectRect({0, 0, 1080, 1920}, root->GetComponent<RectElement>()->ScreenRect(kCanvas), "canvas root");
    // Measured from the full canvas, not from the scaled panel above the root: 1080 - 80 and 1920
    // - 60.
    ExpectRect({1000, 1860, 80, 60}, underRoot->ScreenRect(kCanvas), "element under the canvas root");
}

TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    Canvas* canvas = engine_.scene().CreateObject("Canvas")->AddComponent<Canvas>();
    struct Case {
        float match;
        glm::vec2 screen;
        float scale;
        glm::vec2 size;
    };
    // A match of 0 follows the width and 1 the height, against a reference of 1080 by 1920: 2400 /
    // 1920 is 1.25, and 1080 / 1.25 leaves a canvas 864 wide. Halfway, ratios of 2 and 0.5 must
    // cancel out to 1, where a plain average would give 1.25. A screen of zero size falls back to
    // scale 1 and the reference size, so nothing is divided by zero.
    const Case cases[] = {
        {0.0f, {540, 960}, 0.5f, {1080, 1920}},
        {0.0f, {1080, 2400}, 1.0f, {1080, 2400}},
        {1.0f, {1080, 2400}, 1.25f, {864, 1920}},
        {0.5f, {2160, 960}, 1.0f, {2160, 960}},  // twice the width, half the height
        {0.0f, {0, 0}, 1.0f, {1080, 1920}},      // a minimised window
    };
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(c.screen), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
        glm::vec2 size = canvas->CanvasSize(c.screen);
        EXPECT_NEAR(size.x, c.size.x, 1e-2f);
        EXPECT_NEAR(size.y, c.size.y, 1e-2f);
    }
    canvas->matchWidthOrHeight = 0.0f;
    // At half scale each screen pixel is two canvas units, so (270, 480) becomes (540, 960).
    glm::vec2 point = canvas->ScreenToCanvas({270, 480}, {540, 960});
    EXPECT_FLOAT_EQ(point.x, 540);
    EXPECT_FLOAT_EQ(point.y, 960);
}

TEST_F(UiTest, GroupOpacityMultipliesAndValuesStayInRange) {
    GameObject* outer = engine_.scene().CreateObject("Outer");
    GameObject* middle = engine_.scene().CreateObject("Middle", outer);
    GameObject* inner = engine_.scene().CreateObject("Inner", middle);
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    auto* middleGroup = middle->AddComponent<CanvasGroup>();
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    outerGroup->SetAlpha(0.5f);
    middleGroup->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.8f);
    // Each enabled group on the way up multiplies in: 0.8 * 0.5 * 0.5 is 0.2. Without the middle
    // group, 0.8 * 0.5 is 0.4.
    EXPECT_FLOAT_EQ(innerGroup->EffectiveAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(middleGroup->EffectiveAlpha(), 0.25f);
    middleGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(innerGroup->EffectiveAlpha(), 0.4f) << "a disabled group has no effect";

    auto* image = inner->AddComponent<Image>();
    // Values outside 0 to 1 are moved to the nearer end, and NaN, which compares false with
    // everything, has to end up as 0 rather than be stored.
    const std::pair<float, float> clamps[] = {
        {0.25f, 0.25f}, {-1.0f, 0.0f}, {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (auto [given, kept] : clamps) {
        image->SetFillAmount(given);
        EXPECT_EQ(image->fillAmount, kept) << given;
        innerGroup->SetAlpha(given);
        EXPECT_EQ(innerGroup->alpha, kept) << given;
    }
}

TEST_F(UiTest, ButtonIsInteractableOnlyWhenItsGroupsAndObjectsAllow) {
    GameObject* panel = engine_.scene().CreateObject("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    GameObject* holder = engine_.scene().CreateObject("Holder", panel);
    int clicks = 0;
    Button* button = CountingButton("Start", {0, 0, 100, 100}, clicks, holder);

    struct Case {
        // The undo step returns the button to a pressable state, so each case shows the effect of
        // its own change alone.
        const char* what;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"its own flag off", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
        {"a parent group not interactable", [&] { group->interactable = false; },
         [&] { group->interactable = true; }},
        {"a parent object inactive", [&] { holder->SetActive(false); }, [&] { holder->SetActive(true); }},
        {"the button disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(button->IsInteractable()) << c.what;
        // Click is called directly, without the pointer, so it has to refuse by itself when the
        // button is not interactable.
        button->Click();
        EXPECT_EQ(clicks, 0) << c.what;
        c.undo();
        EXPECT_TRUE(button->IsInteractable()) << c.what;
    }
    // A disabled group no longer speaks for its subtree.
    group->interactable = false;
    group->SetEnabled(false);
    EXPECT_TRUE(button->IsInteractable());
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, SceneBoundClickListRunsEveryCallEvenAfterOneFails) {
    TempResources resources;
    // The failing call stands between Add 2 and Add 40, so a total of 42 proves that both
    // neighbours ran. The fillAmount of 1.5 is beyond the range on purpose, to show that loading
    // clamps it too.
    resources.Write("Scenes/Menu", R"({"objects": [
        {"name": "Game", "id": "game", "components": [{"type": "UiTestCounter"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectElement"}], "children": [
            {"name": "StartButton", "components": [
                {"type": "RectElement", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                   "anchoredPosition": [100, 1500], "sizeDelta": [300, 120]}},
                {"type": "Image", "fields": {"sprite": "shape:roundedRect", "color": [1, 0.5, 0, 1],
                                             "fillAmount": 1.5, "fillMethod": "Radial360"}},
                {"type": "Button", "fields": {"onClick": [
                    {"target": {"ref": "game"}, "component": "UiTestCounter", "method": "Add", "args": [2]},
                    {"target": {"ref": "game"}, "component": "UiTestCounter", "method": "Fail", "args": []},
                    {"target": {"ref": "game"}, "component": "UiTestCounter", "method": "Add", "args": [40]}]}}],
             "children": [{"name": "Label", "components": [
                {"type": "RectElement", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                {"type": "Text", "fields": {"text": "Start", "alignment": "Center", "bold": true}}]}]}]}]})");
    engine_.LoadScene("Scenes/Menu");

    auto* counter = engine_.scene().FindObjectOfType<UiTestCounter>();
    auto* image = engine_.scene().FindObjectOfType<Image>();
    auto* label = engine_.scene().FindObjectOfType<Text>();
    ASSERT_TRUE(counter && image && label);
    EXPECT_EQ(image->fillMethod, Image::FillMethod::Radial360);
    EXPECT_EQ(image->fillAmount, 1.0f) << "an authored amount past 1 is clamped";
    EXPECT_EQ(label->alignment, Text::Alignment::Center);

    // The tap lands on the label, which lets it through to its button.
    Tap({250, 1560});
    EXPECT_EQ(counter->total, 42);
    EXPECT_EQ(log_.Count("error: bound call UiTestCounter.Fail: index 7 is out of range"), 1);
}

TEST_F(UiTest, PressGoesToTheTopmostTargetAndClicksOnReleaseOverIt) {
    int lowerClicks = 0, upperClicks = 0;
    Button* lower = CountingButton("Lower", {100, 100, 300, 300}, lowerClicks);
    CountingButton("Upper", {300, 300, 300, 300}, upperClicks);
    // Lower spans 100 to 400 and Upper 300 to 600 on both axes, so (350, 350) lies in both and
    // (150, 150) in Lower alone.
    const glm::vec2 overlap{350, 350}, lowerOnly{150, 150}, outside{900, 900};

    Tap(overlap);
    EXPECT_EQ(upperClicks, 1) << "the later element is drawn on top";
    EXPECT_EQ(lowerClicks, 0);

    PointerFrame(lowerOnly, true);
    EXPECT_TRUE(lower->pressed());
    EXPECT_EQ(UiEvents::pressedButton(), lower);
    // The button is still held down, so Lower remains the press's owner and shows as pressed again
    // once the pointer returns.
    PointerFrame(outside, true);
    EXPECT_FALSE(lower->pressed()) << "dragged off";
    PointerFrame(lowerOnly, true);
    EXPECT_TRUE(lower->pressed()) << "dragged back";
    EXPECT_EQ(lowerClicks, 0) << "no click before the release";
    PointerFrame(lowerOnly, false);
    EXPECT_FALSE(lower->pressed());
    EXPECT_EQ(lowerClicks, 1);

    // Pressed on one button, released on another: neither clicks.
    PointerFrame(lowerOnly, true);
    // This point is also inside Lower, but Upper is on top there, so the release does not count as
    // being over Lower.
    PointerFrame(overlap, false);
    EXPECT_EQ(lowerClicks, 1);
    EXPECT_EQ(upperClicks, 1);

    // Down and up within one frame still clicks.
    pointer_ = lowerOnly;
    // Replaces the fixture's handler for the rest of the test. Both pointer changes fall between
    // one BeginFrame and one Process, so the button already reads as up when events are processed
    // and only the recorded edges can produce the click.
    engine_.SetInputHandler([this] {
        Input::BeginFrame();
        Input::SetPointer(pointer_, true);
        Input::SetPointer(pointer_, false);
        UiEvents::Process(engine_.scene(), kCanvas);
    });
    engine_.Frame(kFrame);
    EXPECT_EQ(lowerClicks, 2);
}

TEST_F(UiTest, CoveringElementsBlockUnlessTheirGroupLetsRaycastsThrough) {
    int lowerClicks = 0, upperClicks = 0;
    CountingButton("Lower", {100, 100, 300, 300}, lowerClicks);
    Button* upper = CountingButton("Upper", {300, 300, 300, 300}, upperClicks);
    GameObject* cover = Element("Cover", nullptr, {0, 0}, {0, 0}, {1080, 1920});
    auto* coverImage = cover->AddComponent<Image>();
    auto* coverGroup = cover->AddComponent<CanvasGroup>();
    const glm::vec2 overlap{350, 350}, lowerOnly{150, 150};

    Tap(overlap);
    Tap(lowerOnly);
    EXPECT_EQ(upperClicks + lowerClicks, 0) << "a panel over the buttons takes the press";

    // The image is see-through to the pointer for one tap and then restored, so the tap after that
    // passes because of the group's settings instead.
    coverImage->raycastTarget = false;
    Tap(overlap);
    EXPECT_EQ(upperClicks, 1);
    coverImage->raycastTarget = true;
    coverGroup->SetAlpha(0.0f);
    coverGroup->blocksRaycasts = false;
    Tap(overlap);
    EXPECT_EQ(upperClicks, 2) << "a faded cover that lets raycasts through";

    // A button that cannot be pressed still covers what lies beneath it.
    upper->interactable = false;
    // The cover still lets raycasts through, so the tap reaches Upper, which takes it without
    // clicking. A total still at 2 means Lower got nothing either.
    Tap(overlap);
    EXPECT_EQ(upperClicks + lowerClicks, 2);
    upper->gameObject()->SetActive(false);
    Tap(overlap);
    EXPECT_EQ(lowerClicks, 1) << "an inactive button is not there at all";
}

TEST_F(UiTest, InputReportsEdgesOnlyInTheFrameTheyHappen) {
    // Each BeginFrame call starts a new frame by hand. It clears the down and up edges but keeps
    // what is held.
    Input::BeginFrame();
    Input::PressKey("Space");
    Input::SetMouseButton(1, true);
    // Key names ignore case: pressed as "Space", read as "space" and "SPACE".
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("SPACE"));
    EXPECT_FALSE(Input::GetKeyUp("space"));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(7)) << "unknown buttons read as up";

    Input::BeginFrame();
    Input::PressKey("space");  // still held: no new edge
    EXPECT_FALSE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("space"));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));

    Input::BeginFrame();
    Input::ReleaseKey("space");
    Input::ReleaseKey("escape");  // never pressed: no edge
    Input::PressKey("1");
    Input::ReleaseKey("1");
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_FALSE(Input::GetKeyUp("escape"));
    // A press and release within one frame leaves both edges set although the key is no longer
    // held.
    EXPECT_TRUE(Input::GetKeyDown("1") && Input::GetKeyUp("1") && !Input::GetKey("1"));

    Input::SetPointer({12, 34}, false);
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(12, 34));
    // Reset drops held buttons and this frame's edges alike.
    Input::Reset();
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetKeyUp("space"));
}

TEST_F(UiTest, FadeAndFillTweensEaseTheirValueAndDieWithTheirComponent) {
    GameObject* panel = engine_.scene().CreateObject("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* image = panel->AddComponent<Image>();
    image->SetFillAmount(0.0f);

    UITweens::Fade(*group, 0.0f, 1.0f);
    UITweens::Fill(*image, 2.0f, 1.0f).SetEase(Ease::Linear);
    engine_.RunFor(0.25, 60);
    // A quarter of the way through, out-quad has covered 1 - 0.75 * 0.75 = 0.4375, so a fade from
    // 1 to 0 stands at 0.5625. The linear fill has covered a quarter of the way to 2, which is
    // 0.5.
    EXPECT_NEAR(group->alpha, 0.5625f, 0.02f) << "out-quad by default";
    EXPECT_NEAR(image->fillAmount, 0.5f, 0.02f);
    engine_.RunFor(0.5, 60);
    // At 0.75 s the linear value would be 1.5, and the clamp holds it at exactly 1.
    EXPECT_EQ(image->fillAmount, 1.0f) << "on the way to 2, kept at 1";
    engine_.RunFor(0.5, 60);
    EXPECT_EQ(group->alpha, 0.0f);

    Tween color = UITweens::Color(*image, {1, 0, 0, 0}, 1.0f);
    engine_.RunFor(0.5, 60);
    EXPECT_LT(image->color.w, 1.0f);
    // Only 0.6 s of the one-second colour tween has run by the check below, so it is inactive
    // because its image was destroyed and not because it finished.
    Destroy(image);
    engine_.RunFor(0.1, 60);
    EXPECT_FALSE(color.isActive());
    EXPECT_EQ(log_.Count("error:"), 0);
}

}  // namespace
