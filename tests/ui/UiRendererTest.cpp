/*
 * Checks what UiRenderer draws for a scene: which elements, in what order, with which colours and
 * positions, and how they are split into batches. Tests build canvases and elements through the
 * fixture, then inspect the mesh that Build returns or let Draw send it to RecordingOverlay.
 * Button states come from feeding a pointer to Input and running UiEvents::Process before the next
 * Build. The renderer is shared by the tests, while the engine, the log capture and the input
 * state start afresh for each.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRenderer.h"

namespace {

constexpr glm::vec2 kCanvas{1080.0f, 1920.0f};
// Half of kCanvas each way, so one canvas unit is half a pixel.
constexpr glm::vec2 kScreen{540.0f, 960.0f};

// Records what the UI asks of the renderer's overlay pass.
class RecordingOverlay : public OverlayContext {
public:
    glm::ivec2 screenSize() const override { return glm::ivec2(kScreen); }
    void SetCanvasSize(glm::vec2 size) override { canvas = size; }
    glm::vec2 canvasSize() const override { return canvas; }
    void DrawTriangles(std::span<const OverlayVertex> vertices, const Texture* texture) override {
        // The canvas size is stored with the call because Draw changes it between canvases. Only
        // the vertex count is kept; the span is not held past the call.
        calls.push_back({canvas, vertices.size(), texture});
    }
    void SetClipRect(std::optional<glm::vec4>) override {}

    struct Call {
        glm::vec2 canvas;
        size_t vertices;
        const Texture* texture;
    };
    // Starts at the screen size, which gives Draw a known value to put back.
    glm::vec2 canvas{kScreen};
    std::vector<Call> calls;
};

class UiRendererTest : public ::testing::Test {
protected:
    // One renderer serves the whole suite, so a test must not count on finding it unused. It is
    // released with the suite rather than at static destruction.
    static void SetUpTestSuite() { renderer_ = std::make_unique<UiRenderer>(); }
    static void TearDownTestSuite() { renderer_.reset(); }

    UiRendererTest() { Input::Reset(); }
    ~UiRendererTest() override { Input::Reset(); }

    GameObject* NewCanvas(const std::string& name = "Canvas") {
        GameObject* object = engine_.scene().CreateObject(name);
        // A fresh Canvas has a reference resolution that yields kCanvas on kScreen; tests that
        // need another size set it afterwards.
        object->AddComponent<Canvas>();
        object->AddComponent<RectElement>();
        return object;
    }
    // An element at x, y (top-left) of w x h under a canvas root or another element.
    GameObject* Element(const std::string& name, GameObject* parent, glm::vec4 rect) {
        GameObject* object = engine_.scene().CreateObject(name, parent);
        auto* element = object->AddComponent<RectElement>();
        element->anchorMin = element->anchorMax = element->pivot = {0, 0};
        element->anchoredPosition = {rect.x, rect.y};
        element->sizeDelta = {rect.z, rect.w};
        return object;
    }
    Image* Picture(GameObject* object, glm::vec4 color, const std::string& sprite = "shape:rect") {
        auto* image = object->AddComponent<Image>();
        image->sprite = sprite;
        image->color = color;
        return image;
    }
    // Returned by reference from the shared renderer, so tests finish reading one mesh before they
    // build again.
    const UiMesh& Build() { return renderer_->Build(engine_.scene(), kScreen); }
    // The colours of the images drawn, one per quad, in drawing order.
    std::vector<glm::vec4> QuadColours() {
        std::vector<glm::vec4> colours;
        const auto& vertices = Build().vertices();
        // Six vertices are one plain rectangle, so the first colour of each six stands for the
        // image. Nine-sliced sprites and text make several quads and would give several entries.
        for (size_t i = 0; i < vertices.size(); i += 6) colours.push_back(vertices[i].color);
        return colours;
    }

    LogCapture log_;
    Engine engine_;
    static std::unique_ptr<UiRenderer> renderer_;
};

std::unique_ptr<UiRenderer> UiRendererTest::renderer_;

const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

TEST_F(UiRendererTest, DrawsActiveCanvasesParentsFirstSiblingsInOrder) {
    GameObject* canvas = NewCanvas();
    GameObject* a = Element("A", canvas, {0, 0, 100, 100});
    Picture(a, kRed);
    Picture(Element("A1", a, {10, 10, 20, 20}), kGreen);
    Picture(Element("B", canvas, {200, 0, 100, 100}), kBlue);
    // Two ways to be skipped: here the whole object is inactive, while on the next line the object
    // stays active and only its image is disabled.
    Picture(Element("Hidden", canvas, {0, 0, 50, 50}), kGrey)->gameObject()->SetActive(false);
    Picture(Element("Switched off", canvas, {0, 0, 50, 50}), kGrey)->SetEnabled(false);
    // Not under a canvas: not UI.
    Picture(Element("Loose", nullptr, {0, 0, 50, 50}), kGrey);

    EXPECT_EQ(QuadColours(), (std::vector<glm::vec4>{kRed, kGreen, kBlue}));
    const UiMesh& mesh = Build();
    ASSERT_EQ(mesh.batches().size(), 1u);
    EXPECT_EQ(mesh.batches()[0].canvasSize, kCanvas);
    // Child rectangles sit inside their parents, in canvas units.
    EXPECT_EQ(mesh.vertices()[6].position, glm::vec2(10, 10));

    canvas->SetActive(false);
    EXPECT_TRUE(Build().vertices().empty());
}

TEST_F(UiRendererTest, EachCanvasIsOneBatchOnItsOwnSize) {
    Picture(Element("First", NewCanvas("Game"), {0, 0, 100, 100}), kRed);
    GameObject* overlay = NewCanvas("Overlay");
    // A reference equal to the screen size makes this canvas's unit one pixel, unlike the default
    // canvas.
    overlay->GetComponent<Canvas>()->referenceResolution = {540, 960};
    Picture(Element("Second", overlay, {0, 0, 100, 100}), kBlue);
    Picture(Element("Third", overlay, {0, 200, 100, 100}), kGreen);

    const UiMesh& mesh = Build();
    ASSERT_EQ(mesh.batches().size(), 2u);
    EXPECT_EQ(mesh.batches()[0].canvasSize, kCanvas);
    EXPECT_EQ(mesh.batches()[1].canvasSize, kScreen);
    // Second and Third share a batch: 2 * 6 = 12 vertices.
    EXPECT_EQ(mesh.batches()[1].count, 12u);

    RecordingOverlay overlayPass;
    renderer_->Draw(overlayPass, engine_.scene());
    ASSERT_EQ(overlayPass.calls.size(), 2u) << "one draw call per canvas";
    EXPECT_EQ(overlayPass.calls[0].canvas, kCanvas);
    EXPECT_EQ(overlayPass.calls[1].canvas, kScreen);
    EXPECT_EQ(overlayPass.calls[1].vertices, 12u);
    EXPECT_EQ(overlayPass.calls[0].texture, &renderer_->texture());
    EXPECT_EQ(overlayPass.canvas, kScreen) << "the pass's canvas size is put back";
    const Texture2D& texture = renderer_->texture();
    EXPECT_EQ(glm::ivec2(texture.width(), texture.height()),
              glm::ivec2(SpriteAtlas::kWidth, SpriteAtlas::kHeight));
    // The texture holds its rows from the bottom up, as OpenGL reads them, so the atlas pixels are
    // compared in that flipped order.
    EXPECT_EQ(texture.texels(), renderer_->sprites().BottomRowFirst());
}

// Canvases are drawn in the scene's order, whatever order they were made in; one inside a
// drawn canvas is drawn in the outer one's batch, one under a switched-off canvas on its own.
TEST_F(UiRendererTest, OutermostCanvasesAreDrawnInTheScenesOrder) {
    GameObject* holder = engine_.scene().CreateObject("Holder");
    GameObject* overlay = NewCanvas("Overlay");
    overlay->GetComponent<Canvas>()->referenceResolution = {540, 960};
    Picture(Element("On top", overlay, {0, 0, 100, 100}), kBlue);
    // Game is made after Overlay but hangs under Holder, which was made first, so a walk through
    // the scene meets it first.
    GameObject* game = engine_.scene().CreateObject("Game", holder);
    game->AddComponent<Canvas>();
    game->AddComponent<RectElement>();
    Picture(Element("Below", game, {0, 0, 100, 100}), kRed);
    GameObject* inner = Element("Inner", game, {0, 0, 100, 100});
    inner->AddComponent<Canvas>();
    Picture(Element("Inside", inner, {0, 0, 10, 10}), kGreen);
    GameObject* off = NewCanvas("Off");
    off->GetComponent<Canvas>()->SetEnabled(false);
    GameObject* own = Element("Own", off, {0, 0, 100, 100});
    own->AddComponent<Canvas>()->referenceResolution = {100, 100};
    Picture(Element("Last", own, {0, 0, 10, 10}), kGrey);

    // Red and green both belong to Game's batch, so four quads make only three batches.
    EXPECT_EQ(QuadColours(), (std::vector<glm::vec4>{kRed, kGreen, kBlue, kGrey}));
    const UiMesh& mesh = Build();
    ASSERT_EQ(mesh.batches().size(), 3u);
    EXPECT_EQ(mesh.batches()[0].canvasSize, kCanvas);
    EXPECT_EQ(mesh.batches()[1].canvasSize, kScreen);
    // 100 x 100 does not have the shape of the screen, so the expected size is asked of the canvas
    // instead of written out.
    EXPECT_EQ(mesh.batches()[2].canvasSize, own->GetComponent<Canvas>()->CanvasSize(kScreen));
}

TEST_F(UiRendererTest, GroupOpacityMultipliesDownTheTree) {
    GameObject* canvas = NewCanvas();
    GameObject* panel = Element("Panel", canvas, {0, 0, 500, 500});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = Element("Inner", panel, {0, 0, 100, 100});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Picture(inner, {1, 1, 1, 0.8f});
    CanvasGroup* ignored = Element("Ignored", panel, {0, 0, 10, 10})->AddComponent<CanvasGroup>();
    ignored->alpha = 0.0f;
    ignored->SetEnabled(false);
    Picture(ignored->gameObject(), kRed);

    std::vector<glm::vec4> colours = QuadColours();
    ASSERT_EQ(colours.size(), 2u);
    // The two groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(colours[0].w, 0.2f);
    // The disabled group's 0 is left out, but the panel's 0.5 still applies to the red image.
    EXPECT_FLOAT_EQ(colours[1].w, 0.5f) << "a disabled group has no effect";

    panel->GetComponent<CanvasGroup>()->alpha = 0.0f;
    EXPECT_TRUE(Build().vertices().empty()) << "a transparent group hides its subtree";
}

TEST_F(UiRendererTest, ButtonsLookPressedWhileHeldAndGreyWhenDisabled) {
    GameObject* canvas = NewCanvas();
    GameObject* object = Element("Start", canvas, {100, 100, 200, 100});
    Picture(object, {1.0f, 0.75f, 0.1f, 1.0f});
    Picture(Element("Label", object, {0, 0, 200, 100}), kBlue);
    auto* button = object->AddComponent<Button>();

    // (150, 150) lies inside the button, which spans (100, 100) to (300, 200). Process is given
    // kCanvas as the size, so pointer and canvas units coincide.
    Input::SetPointer({150, 150}, true);
    UiEvents::Process(engine_.scene(), kCanvas);
    ASSERT_TRUE(button->pressed());
    const UiMesh& pressed = Build();
    ButtonLooks looks;
    EXPECT_NEAR(pressed.vertices()[0].color.x, looks.pressedShade, 1e-5f);
    EXPECT_NEAR(pressed.vertices()[0].color.y, 0.75f * looks.pressedShade, 1e-5f);
    // 5% smaller about the centre (200, 150), the label with it.
    EXPECT_NEAR(pressed.vertices()[0].position.x, 200 - 100 * looks.pressedScale, 1e-3f);
    // Shrinking is about the centre: with a scale of 0.95 the top-left corner moves from (100,
    // 100) to (105, 102.5).
    EXPECT_NEAR(pressed.vertices()[0].position.y, 150 - 50 * looks.pressedScale, 1e-3f);
    // Vertex 6 starts the label, which covers the same rectangle as the button and so lands on the
    // same corner.
    EXPECT_NEAR(pressed.vertices()[6].position.x, 200 - 100 * looks.pressedScale, 1e-3f);
    EXPECT_NEAR(pressed.vertices()[6].color.z, looks.pressedShade, 1e-5f);

    Input::SetPointer({150, 150}, false);
    UiEvents::Process(engine_.scene(), kCanvas);
    EXPECT_EQ(Build().vertices()[0].position, glm::vec2(100, 100)) << "released: back to its size";

    // Grey means three equal channels, so the yellow of the image must be gone; its alpha of 1
    // must have become disabledAlpha.
    auto expectGrey = [&](const char* why) {
        glm::vec4 grey = Build().vertices()[0].color;
        EXPECT_NEAR(grey.x, grey.y, 1e-5f) << why;
        EXPECT_NEAR(grey.y, grey.z, 1e-5f) << why;
        EXPECT_LT(grey.x, 0.8f) << why;
        EXPECT_NEAR(grey.w, looks.disabledAlpha, 1e-5f) << why;
    };
    button->interactable = false;
    expectGrey("its own flag");
    button->interactable = true;
    // The button's own flag is on again, so only the group on the canvas can turn it grey.
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    expectGrey("a group above it");
}

TEST_F(UiRendererTest, LabelsDrawOverTheirButtonAndUnknownSpritesWarnOnce) {
    GameObject* canvas = NewCanvas();
    GameObject* object = Element("Claim", canvas, {0, 0, 600, 170});
    Picture(object, kGrey, "shape:roundedRect");
    auto* label = Element("ClaimLabel", object, {0, 0, 600, 170})->AddComponent<Text>();
    label->text = "CLAIM";
    label->fontSize = 56;
    label->bold = true;
    label->alignment = Text::Alignment::Center;
    label->color = {0.15f, 0.1f, 0.05f, 1};
    Picture(Element("Tool", canvas, {0, 300, 100, 100}), kGrey, "icon:jetpack");

    for (int frame = 0; frame < 3; ++frame) Build();
    const UiMesh& mesh = Build();
    // The rounded rectangle is nine slices of six vertices, 54; the five letters are dark and get
    // no outline, 30; the placeholder is one quad, 6. That makes 90, with the first letter at
    // index 54.
    size_t button = 9 * 6, letters = 5 * 6, placeholder = 6;
    ASSERT_EQ(mesh.vertices().size(), button + letters + placeholder);
    EXPECT_EQ(mesh.vertices()[button].color, label->color) << "the label after its button";
    EXPECT_EQ(mesh.vertices().back().color, glm::vec4(1.0f)) << "the placeholder ignores the tint";
    // Four builds have met the unknown sprite by now, and only one warning is allowed.
    EXPECT_EQ(log_.Count("icon:jetpack"), 1);
    EXPECT_TRUE(log_.Contains("Canvas/Tool"));

    label->text = "";
    // Empty text adds no vertices, which leaves 54 + 6 = 60.
    EXPECT_EQ(Build().vertices().size(), button + placeholder);
}

}  // namespace
