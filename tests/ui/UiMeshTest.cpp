/*
 * Checks the triangles UiMesh builds, without a window or a renderer. Images are added with
 * various fills, borders and placements, then measured by area, outer bounds, distinct columns or
 * uv; text is laid out with real fonts and checked by vertex count, colour order and pixel
 * alignment. Coordinates have y running down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "platform/ui/FontAtlas.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/UiMesh.h"
#include "tests/support/FontsFixture.h"

namespace {

// A 100 x 100 sprite over the whole texture: uv and position fractions are the same.
Sprite WholeTexture(SpriteStyle style = {}) {
    Sprite sprite;
    sprite.name = "test";
    sprite.pixels = {0, 0, 100, 100};
    // v runs against y: the top edge has v = 1 and the bottom edge v = 0.
    sprite.uv = {0.0f, 1.0f, 1.0f, 0.0f};
    sprite.style = style;
    return sprite;
}

struct Bounds {
    // Starts inside out, so the first vertex sets both corners; an empty mesh keeps low above high
    // and has no usable bounds.
    glm::vec2 low{std::numeric_limits<float>::max()};
    glm::vec2 high{std::numeric_limits<float>::lowest()};
};

Bounds BoundsOf(const UiMesh& mesh) {
    Bounds b;
    for (const OverlayVertex& v : mesh.vertices()) {
        b.low = glm::min(b.low, v.position);
        b.high = glm::max(b.high, v.position);
    }
    return b;
}

bool HasVertexAt(const UiMesh& mesh, glm::vec2 p) {
    return std::any_of(mesh.vertices().begin(), mesh.vertices().end(),
                       [&](const OverlayVertex& v) { return glm::length(v.position - p) < 1e-3f; });
}

std::set<float> Xs(const UiMesh& mesh) {
    std::set<float> xs;
    // Rounding to hundredths merges vertices that share a column but differ by float noise, so the
    // set holds just the distinct edges.
    for (const OverlayVertex& v : mesh.vertices()) xs.insert(std::round(v.position.x * 100.0f) / 100.0f);
    return xs;
}

TEST(UiFillTest, FillsCutTheRectangleLeftBottomOrAsAPie) {
    using Fill = Image::FillMethod;
    const glm::vec2 size(200.0f, 100.0f);
    struct Case {
        Fill method;
        float amount;
        float area;        // fraction of the rectangle
        glm::vec4 bounds;  // x0, y0, x1, y1 as fractions
    };
    // Vertical fills grow from the bottom: at 0.25 they span y 0.75 to 1. A pie starts at the top
    // centre and turns clockwise, with its angle measured as if the rectangle were scaled to a
    // square. At 0.125 its edge therefore meets the top-right corner, and the triangle covers 0.5
    // * 0.5 * 0.5 = 0.125 of the area even at 200 x 100.
    const Case cases[] = {
        {Fill::None, 0.0f, 1.0f, {0, 0, 1, 1}},  // no fill method: the amount plays no part
        {Fill::Horizontal, 0.0f, 0.0f, {}},
        {Fill::Horizontal, 0.25f, 0.25f, {0, 0, 0.25f, 1}},
        {Fill::Horizontal, 1.0f, 1.0f, {0, 0, 1, 1}},
        {Fill::Vertical, 0.0f, 0.0f, {}},
        {Fill::Vertical, 0.25f, 0.25f, {0, 0.75f, 1, 1}},
        {Fill::Vertical, 1.0f, 1.0f, {0, 0, 1, 1}},
        {Fill::Radial360, 0.0f, 0.0f, {}},
        {Fill::Radial360, 0.125f, 0.125f, {0.5f, 0, 1, 0.5f}},
        {Fill::Radial360, 0.25f, 0.25f, {0.5f, 0, 1, 0.5f}},
        {Fill::Radial360, 0.5f, 0.5f, {0.5f, 0, 1, 1}},
        {Fill::Radial360, 0.75f, 0.75f, {0, 0, 1, 1}},
        {Fill::Radial360, 1.0f, 1.0f, {0, 0, 1, 1}},
    };
    Sprite sprite = WholeTexture();
    for (const Case& c : cases) {
        UiMesh mesh;
        mesh.AddImage(sprite, size, {}, glm::vec4(1.0f), c.method, c.amount);
        std::string label = std::to_string(static_cast<int>(c.method)) + " at " + std::to_string(c.amount);
        EXPECT_NEAR(mesh.Area() / (size.x * size.y), c.area, 1e-4f) << label;
        if (c.area == 0.0f) {
            EXPECT_TRUE(mesh.vertices().empty()) << label;
            continue;
        }
        Bounds b = BoundsOf(mesh);
        EXPECT_NEAR(b.low.x, c.bounds.x * size.x, 1e-3f) << label;
        EXPECT_NEAR(b.low.y, c.bounds.y * size.y, 1e-3f) << label;
        EXPECT_NEAR(b.high.x, c.bounds.z * size.x, 1e-3f) << label;
        EXPECT_NEAR(b.high.y, c.bounds.w * size.y, 1e-3f) << label;
        // The picture is cut, not squeezed: uv follows position.
        for (const OverlayVertex& v : mesh.vertices()) {
            // A quarter horizontal fill ends at x = 50 with u = 0.25; a squeezed picture would
            // have u = 1 there.
            EXPECT_NEAR(v.uv.x, v.position.x / size.x, 1e-4f) << label;
            EXPECT_NEAR(v.uv.y, 1.0f - v.position.y / size.y, 1e-4f) << label;
        }
    }
}

TEST(UiFillTest, AQuarterPieIsTheTopRightQuarter) {
    UiMesh mesh;
    mesh.AddImage(WholeTexture(), {200, 100}, {}, glm::vec4(1.0f), Image::FillMethod::Radial360, 0.25f);
    for (glm::vec2 corner : {glm::vec2(100, 50), glm::vec2(100, 0), glm::vec2(200, 0), glm::vec2(200, 50)})
        EXPECT_TRUE(HasVertexAt(mesh, corner)) << corner.x << ", " << corner.y;
    // Out-of-range amounts are as empty or as full as they get.
    UiMesh over, under;
    // 7 is taken as 1, which gives the full 200 * 100 = 20000; -1 is taken as 0.
    over.AddImage(WholeTexture(), {200, 100}, {}, glm::vec4(1.0f), Image::FillMethod::Radial360, 7.0f);
    under.AddImage(WholeTexture(), {200, 100}, {}, glm::vec4(1.0f), Image::FillMethod::Horizontal, -1.0f);
    EXPECT_NEAR(over.Area(), 20000.0f, 1e-2f);
    EXPECT_TRUE(under.vertices().empty());
    // NaN fails ordinary comparisons, so a clamp alone might let it through; it must count as
    // empty.
    UiMesh nan;
    nan.AddImage(WholeTexture(), {200, 100}, {}, glm::vec4(1.0f), Image::FillMethod::Horizontal,
                 std::nanf(""));
    EXPECT_TRUE(nan.vertices().empty());
}

TEST(UiFillTest, NineSlicedSpritesKeepTheirCorners) {
    SpriteStyle rounded;
    rounded.border = glm::vec4(38.0f);
    Sprite sprite = WholeTexture(rounded);
    // The picture is now 80 pixels wide with borders of 38, which leaves a middle strip of 4.
    sprite.pixels.z = sprite.pixels.w = 80;

    UiMesh button;
    button.AddImage(sprite, {640, 170}, {}, glm::vec4(1.0f));
    // The borders keep their size, with edges at 38 and 640 - 38 = 602, and only the middle
    // stretches.
    EXPECT_EQ(Xs(button), (std::set<float>{0, 38, 602, 640}));
    EXPECT_NEAR(button.Area(), 640.0f * 170.0f, 0.5f);
    for (const OverlayVertex& v : button.vertices()) {
        if (std::abs(v.position.x - 38.0f) < 1e-3f) {
            EXPECT_NEAR(v.uv.x, 38.0f / 80.0f, 1e-5f);
        }
    }

    // Corners larger than the element shrink together and keep it round.
    UiMesh small;
    small.AddImage(sprite, {50, 50}, {}, glm::vec4(1.0f));
    // Two borders of 38 need 76 units but only 50 are there, so each becomes 25 and the middle
    // column has no width.
    EXPECT_EQ(Xs(small), (std::set<float>{0, 25, 50}));

    SpriteStyle pill;
    pill.border = glm::vec4(32.0f);
    pill.capsule = true;
    Sprite bar = WholeTexture(pill);
    bar.pixels.z = bar.pixels.w = 64;
    UiMesh race;
    race.AddImage(bar, {700, 40}, {}, glm::vec4(1.0f));
    EXPECT_EQ(Xs(race), (std::set<float>{0, 20, 680, 700})) << "the ends are half the height";
    // A filled bar is cut through its slices.
    UiMesh filled;
    filled.AddImage(bar, {700, 40}, {}, glm::vec4(1.0f), Image::FillMethod::Horizontal, 0.5f);
    // Half of 700 is 350, inside the middle slice, so the left end stays whole and the right end
    // is not drawn.
    EXPECT_EQ(Xs(filled), (std::set<float>{0, 20, 350}));
}

TEST(UiFillTest, IconsKeepTheirAspectAndPlacementMapsToTheCanvas) {
    SpriteStyle icon;
    icon.preserveAspect = true;
    UiMesh mesh;
    mesh.AddImage(WholeTexture(icon), {300, 100}, {}, glm::vec4(1.0f));
    Bounds b = BoundsOf(mesh);
    // A square picture in 300 x 100 can be at most 100 wide, and centring leaves 100 on either
    // side.
    EXPECT_EQ(b.low, glm::vec2(100, 0));
    EXPECT_EQ(b.high, glm::vec2(200, 100));

    UiMesh placed;
    placed.AddImage(WholeTexture(), {100, 50}, {{10, 20}, {2, 0.5f}}, glm::vec4(1.0f));
    b = BoundsOf(placed);
    // Positions are scaled, then offset: 10 + 100 * 2 = 210 and 20 + 50 * 0.5 = 45.
    EXPECT_EQ(b.low, glm::vec2(10, 20));
    EXPECT_EQ(b.high, glm::vec2(210, 45));

    UiMesh broken;
    broken.AddImage(WholeTexture(), {100, 50}, {}, {1, 1, 1, std::nanf("")});
    EXPECT_TRUE(broken.vertices().empty()) << "a colour gone NaN draws nothing";
    broken.AddImage(WholeTexture(), {0, 50}, {}, glm::vec4(1.0f));
    EXPECT_TRUE(broken.vertices().empty()) << "nor does an element of no width";
}

class UiTextMeshTest : public FontsFixture {
protected:
};

TEST_F(UiTextMeshTest, LightLabelsGetShadowAndOutlineUnderTheLetters) {
    TextLayout layout = fonts_->Layout("LEVEL 1", 56, true, Text::Alignment::Center, {800, 140});
    // Seven characters give six glyphs because the space draws nothing.
    ASSERT_EQ(layout.glyphs.size(), 6u);
    TextEffects effects;

    UiMesh light;
    light.AddText(layout, {}, {1, 1, 1, 1}, effects, *fonts_, 0.5f);
    // Three layers of 6 glyphs with 6 vertices each make 108. Drawing follows vertex order, so the
    // shadow has to come first and the letters last, or the letters would be covered.
    ASSERT_EQ(light.vertices().size(), 3u * 6u * 6u) << "shadow, outline and letter for each glyph";
    EXPECT_LT(light.vertices().front().color.x, 0.01f) << "the shadow first";
    EXPECT_EQ(light.vertices().back().color, glm::vec4(1.0f)) << "the letters last";

    UiMesh dark;
    dark.AddText(layout, {}, {0.15f, 0.1f, 0.05f, 1}, effects, *fonts_, 0.5f);
    EXPECT_EQ(dark.vertices().size(), 6u * 6u) << "dark text on a button needs no outline";

    effects.enabled = false;
    UiMesh plain;
    plain.AddText(layout, {}, {1, 1, 1, 1}, effects, *fonts_, 0.5f);
    EXPECT_EQ(plain.vertices().size(), 6u * 6u);

    // 56 units at half a pixel each are 28-pixel pictures drawn one to one, on whole pixels.
    for (const OverlayVertex& v : plain.vertices()) {
        EXPECT_NEAR(v.position.x * 0.5f, std::round(v.position.x * 0.5f), 1e-3f);
        EXPECT_NEAR(v.position.y * 0.5f, std::round(v.position.y * 0.5f), 1e-3f);
    }
    glm::vec2 first = plain.vertices()[0].position;
    // The glyph offset is in pixels, so it is doubled into units; the slack of 2 units is the one
    // pixel that snapping may move it.
    EXPECT_NEAR(first.x, layout.glyphs[0].pen.x + fonts_->Image(U'L', true, 28).offset.x * 2.0f, 2.0f);
}

}  // namespace
