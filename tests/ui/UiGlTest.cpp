/*
 * Renders a small canvas with real OpenGL and reads the pixels back. SetUp chains window, renderer
 * and UiRenderer, with the UI drawn from an overlay pass; the test then places elements in canvas
 * units and samples the frame at half those coordinates. A second frame with a different label
 * checks that adding glyphs leaves what was already in the texture usable.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRenderer.h"
#include "platform/window/Window.h"
#include "tests/support/Commands.h"

namespace {

// The UI drawn by the real OpenGL renderer into a hidden window: on the display when there is one,
// else on SDL's offscreen driver (Mesa's EGL), as in CI. Only a developer's machine without any
// OpenGL 3.3 context skips; in CI that is a failure.
class UiGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.hidden = true;
        try {
            // The window comes first, since the renderer needs its OpenGL context; a standard
            // exception from either one ends in the skip or failure below.
            window_ = std::make_unique<Window>(options);
            renderer_ = std::make_unique<GlRenderer>(0);
        } catch (const std::exception& error) {
            SKIP_OR_FAIL_IN_CI("no OpenGL 3.3: " << error.what());
        }
        renderer_->SetOutputSize({540, 960});
        ui_ = std::make_unique<UiRenderer>();
        renderer_->AddOverlayPass(
            [this](OverlayContext& context, Scene& scene) { ui_->Draw(context, scene); });
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, so the window and its context outlast the
        // renderer. After a SetUp that stopped early some pointers are null, and reset does
        // nothing for them.
        ui_.reset();
        renderer_.reset();
        window_.reset();
    }

    GameObject* Element(GameObject* parent, glm::vec4 rect) {
        GameObject* object = engine_.scene().CreateObject("Element", parent);
        auto* element = object->AddComponent<RectElement>();
        // With anchors and pivot at zero the rect reads as x and y from the parent's top left,
        // then width and height.
        element->anchorMin = element->anchorMax = element->pivot = {0, 0};
        element->anchoredPosition = {rect.x, rect.y};
        element->sizeDelta = {rect.z, rect.w};
        return object;
    }
    Image* Picture(GameObject* parent, glm::vec4 rect, const char* sprite, glm::vec4 color) {
        auto* image = Element(parent, rect)->AddComponent<Image>();
        image->sprite = sprite;
        image->color = color;
        return image;
    }
    // A screen pixel at canvas units (the canvas is 1080 x 1920 on 540 x 960 pixels).
    glm::u8vec4 At(const Bitmap& frame, float x, float y) {
        return frame.At(static_cast<int>(x / 2), static_cast<int>(y / 2));
    }

    Engine engine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<UiRenderer> ui_;
};

TEST_F(UiGlTest, DrawsSpritesFillsAndTextOnScreen) {
    GameObject* canvas = engine_.scene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectElement>();
    Picture(canvas, {0, 0, 1080, 1920}, "shape:rect", {0.1f, 0.1f, 0.2f, 1});
    Picture(canvas, {100, 100, 400, 400}, "shape:circle", {1, 0, 0, 1});
    Image* pie = Picture(canvas, {600, 100, 400, 400}, "shape:rect", {0, 0, 1, 1});
    pie->fillMethod = Image::FillMethod::Radial360;
    pie->SetFillAmount(0.25f);
    auto* label = Element(canvas, {100, 1200, 880, 300})->AddComponent<Text>();
    label->text = "LEVEL 12";
    label->fontSize = 200;
    label->bold = true;
    label->alignment = Text::Alignment::Center;
    renderer_->RenderFrame(engine_.scene());
    Bitmap frame = renderer_->ReadFrame();
    ASSERT_EQ(frame.width, 540);

    EXPECT_EQ(At(frame, 300, 300), glm::u8vec4(255, 0, 0, 255)) << "the circle's middle";
    // (104, 104) is inside the circle's square but about 277 units from its centre (300, 300),
    // beyond the radius of 200, so the panel shows. The panel's 0.1 and 0.2 channels become 26 and
    // 51 out of 255.
    EXPECT_EQ(At(frame, 104, 104), glm::u8vec4(26, 26, 51, 255)) << "the circle's corner shows the panel";
    // The pie's square runs from (600, 100) to (1000, 500), so its centre is (800, 300) and the
    // three samples lie in three different quarters.
    EXPECT_EQ(At(frame, 900, 200), glm::u8vec4(0, 0, 255, 255)) << "the top-right quarter of the pie";
    EXPECT_EQ(At(frame, 700, 200), glm::u8vec4(26, 26, 51, 255)) << "and nothing to its left";
    EXPECT_EQ(At(frame, 900, 400), glm::u8vec4(26, 26, 51, 255)) << "or below";
    int white = 0;
    // Pixels 50 to 490 by 600 to 750 are the label's rectangle at half scale. Only pure white
    // counts, so blended letter edges are left out and the threshold sits far below the area.
    for (int y = 600; y < 750; ++y)
        for (int x = 50; x < 490; ++x) white += frame.At(x, y) == glm::u8vec4(255, 255, 255, 255);
    EXPECT_GT(white, 2000) << "the label's letters";
    // Sprites and glyphs have to share one texture for this to hold.
    EXPECT_EQ(renderer_->stats().drawCalls, 1) << "the whole canvas in one call";
    EXPECT_FALSE(ui_->texture().hasTexelsInMemory()) << "the atlas lives on the device only";

    // New glyphs later go in beside the ones the device already has.
    label->text = "WON 345";
    renderer_->RenderFrame(engine_.scene());
    frame = renderer_->ReadFrame();
    white = 0;
    for (int y = 600; y < 750; ++y)
        for (int x = 50; x < 490; ++x) white += frame.At(x, y) == glm::u8vec4(255, 255, 255, 255);
    EXPECT_GT(white, 2000) << "the new label's letters";
    EXPECT_EQ(At(frame, 300, 300), glm::u8vec4(255, 0, 0, 255)) << "the circle is still there";
}

}  // namespace
