/*
 * Checks the path of UI text: DecodeUtf8 turns bytes into code points, Layout measures, breaks,
 * shrinks and places them as lines of glyphs, and Image supplies a glyph's picture from the sprite
 * atlas. Advances, kerning and metrics are given for a font size of 1, so the tests multiply them
 * by the size. The layout tests use the fonts of FontsFixture, while the last tests build their
 * own atlas because they fill it up or give it a folder without fonts.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/SpriteAtlas.h"
#include "tests/support/FontsFixture.h"

namespace {

TEST(Utf8Test, DecodesTextAndReplacesEachBadByte) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u32string expected;
    };
    // Each byte of a bad sequence becomes its own U+FFFD, and decoding resumes at the next byte.
    // E2 86 promises a third byte, but x is none, so two marks come out and x survives. C0 AF
    // would spell a slash in two bytes, ED A0 80 gives U+D800 and F4 90 80 80 gives U+110000, all
    // forbidden in UTF-8. The stray byte's literal is split because \x80b would be read as one
    // escape.
    const Case cases[] = {
        {"ascii", "LEVEL 12", U"LEVEL 12"},
        {"turkish letters", "\xC4\x9E\xC3\x9C\xC5\x9E\xC4\xB0\xC3\x96\xC3\x87 \xC4\x9F\xC4\xB1",
         U"ĞÜŞİÖÇ ğı"},
        {"three bytes", "\xE2\x86\xBB", U"\u21BB"},
        {"four bytes", "\xF0\x9F\x8E\x89", U"\U0001F389"},
        {"stray continuation",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"cut off at the end", "ok\xC3", U"ok\uFFFD"},
        {"cut off by ascii", "\xE2\x86x", U"\uFFFD\uFFFDx"},
        {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.utf8), c.expected) << c.name;
}

class TextLayoutTest : public FontsFixture {
protected:
    FontAtlas& fonts() { return *fonts_; }
};

TEST_F(TextLayoutTest, BothDejaVuFacesCoverTurkish) {
    ASSERT_TRUE(fonts().loaded());
    for (bool bold : {false, true})
        for (char32_t c : std::u32string(U"ĞÜŞİÖÇğüşıöç↻")) {
            // The cast prints the code point as a number, since C++20 deletes streaming a char32_t
            // to a narrow stream.
            EXPECT_TRUE(fonts().Covers(c, bold)) << static_cast<unsigned>(c) << (bold ? " bold" : "");
            EXPECT_GT(fonts().Advance(c, bold), 0.0f);
        }
    EXPECT_FALSE(fonts().Covers(0xE000, false)) << "a private-use code point";
}

TEST_F(TextLayoutTest, LineWidthAddsAdvancesAndKerning) {
    const float size = 50.0f;
    float a = fonts().Advance(U'A', true), v = fonts().Advance(U'V', true),
          kern = fonts().Kerning(U'A', U'V', true);
    EXPECT_LT(kern, 0.0f) << "DejaVu pulls A and V together";
    EXPECT_NEAR(fonts().LineWidth(U"AV", size, true), (a + kern + v) * size, 1e-3f);
    EXPECT_NEAR(fonts().LineWidth(U"AV", 2 * size, true), 2 * fonts().LineWidth(U"AV", size, true), 1e-3f);
    EXPECT_GT(fonts().LineWidth(U"LEVEL", size, true), fonts().LineWidth(U"LEVEL", size, false))
        << "bold is wider";
    EXPECT_EQ(fonts().LineWidth(U"", size, true), 0.0f);
}

TEST_F(TextLayoutTest, AlignsLinesInTheBoxAndCentresCapitalsVertically) {
    const glm::vec2 box(600.0f, 140.0f);
    const float size = 56.0f;
    float width = fonts().LineWidth(U"TAP TO START", size, true);
    struct Case {
        Text::Alignment alignment;
        float x;
    };
    for (const Case& c :
         {Case{Text::Alignment::Left, 0.0f}, Case{Text::Alignment::Center, (box.x - width) / 2},
          Case{Text::Alignment::Right, box.x - width}}) {
        TextLayout layout = fonts().Layout("TAP TO START", size, true, c.alignment, box);
        ASSERT_EQ(layout.lines.size(), 1u);
        const TextLayout::Line& line = layout.lines[0];
        EXPECT_NEAR(line.x, c.x, 1e-3f);
        EXPECT_NEAR(line.width, width, 1e-3f);
        EXPECT_EQ(layout.fontSize, size);
        // The 12 characters hold 2 spaces, which leaves 10 glyphs.
        EXPECT_EQ(line.glyphCount, 10) << "spaces take room but draw nothing";
        EXPECT_NEAR(layout.glyphs[0].pen.x, c.x, 1e-3f);
        // The capitals' top and the baseline lie as far from the box's middle.
        float capTop = line.baseline - fonts().metrics(true).capHeight * size;
        EXPECT_NEAR((capTop + line.baseline) / 2, box.y / 2, 1e-3f);
    }
}

TEST_F(TextLayoutTest, BreaksLinesAtNewlinesAndBetweenWords) {
    const float size = 40.0f;
    TextLayout two = fonts().Layout("1st\nPLACE", size, true, Text::Alignment::Center, {600, 400});
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_NEAR(two.lines[1].baseline - two.lines[0].baseline, fonts().metrics(true).lineHeight * size,
                1e-3f);
    // Centring runs from the first line's capital tops to the last baseline, leaving out
    // descenders; the middle is 400 / 2 = 200.
    float capTop = two.lines[0].baseline - fonts().metrics(true).capHeight * size;
    EXPECT_NEAR((capTop + two.lines[1].baseline) / 2, 200.0f, 1e-3f) << "the block is centred";

    float narrow = fonts().LineWidth(U"TAP TO", size, true) + 1.0f;
    TextLayout wrapped = fonts().Layout("TAP TO START", size, true, Text::Alignment::Left, {narrow, 400});
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.fontSize, size) << "wrapping was enough";
    EXPECT_EQ(wrapped.lines[0].glyphCount, 5);
    EXPECT_EQ(wrapped.lines[1].glyphCount, 5);
    for (const auto& line : wrapped.lines) EXPECT_LE(line.width, narrow);
    // firstGlyph indexes the layout's one glyph list, shared by its lines. Spaces have no entry,
    // so S follows the 5 glyphs of TAP TO.
    EXPECT_EQ(wrapped.glyphs[wrapped.lines[1].firstGlyph].codepoint, U'S');
}

TEST_F(TextLayoutTest, ShrinksTextThatDoesNotFitItsBox) {
    const glm::vec2 box(300.0f, 200.0f);
    TextLayout layout = fonts().Layout("TRY AGAIN", 120.0f, true, Text::Alignment::Center, box);
    EXPECT_LT(layout.fontSize, 120.0f);
    EXPECT_GE(layout.fontSize, 0.35f * 120.0f);
    FontAtlas::Metrics m = fonts().metrics(true);
    // The descender is subtracted because it lies below the baseline as a negative number. A
    // single line has no lineHeight term; a second one adds it once.
    float height = (m.ascender - m.descender + static_cast<float>(layout.lines.size() - 1) * m.lineHeight) *
                   layout.fontSize;
    EXPECT_LE(height, box.y * 1.001f);
    for (const auto& line : layout.lines) EXPECT_LE(line.width, box.x * 1.001f);

    // A word that fits at no size stops at the smallest and still lays out.
    TextLayout tiny = fonts().Layout("UNBELIEVABLE", 100.0f, true, Text::Alignment::Center, {20, 20});
    // Shrinking stops at 0.35 of the asked size, here 35; the 12 letters overflow the box of 20
    // but none is dropped.
    EXPECT_NEAR(tiny.fontSize, 35.0f, 1e-3f);
    EXPECT_EQ(tiny.glyphs.size(), 12u);

    // Without a box there is nothing to fit: the text sits about the element's point.
    TextLayout point = fonts().Layout("GO", 80.0f, true, Text::Alignment::Center, {0, 0});
    EXPECT_EQ(point.fontSize, 80.0f);
    EXPECT_NEAR(point.lines[0].x, -point.lines[0].width / 2, 1e-3f);
}

TEST_F(TextLayoutTest, DropsControlCharactersAndRejectsBadSizes) {
    TextLayout layout = fonts().Layout("A\tB\rC", 30.0f, false, Text::Alignment::Left, {500, 100});
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_EQ(layout.glyphs[2].codepoint, U'C');
    // The carriage return leaves no glyph, while the tab moves B on by one space advance.
    EXPECT_NEAR(layout.glyphs[1].pen.x - layout.glyphs[0].pen.x,
                (fonts().Advance(U'A', false) + fonts().Advance(U' ', false)) * 30.0f, 0.05f)
        << "the tab is a space";
    // NaN compares false with everything, so a test such as size <= 0 alone would let it through.
    for (float size :
         {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(fonts().Layout("X", size, false, Text::Alignment::Left, {100, 100}).glyphs.empty())
            << size;
}

TEST_F(TextLayoutTest, GlyphPicturesGrowForOutlinesAndShadows) {
    const FontAtlas::GlyphImage fill = fonts().Image(U'H', true, 40);
    const FontAtlas::GlyphImage outline = fonts().Image(U'H', true, 40, FontAtlas::Layer::Outline, 3.0f);
    const FontAtlas::GlyphImage shadow = fonts().Image(U'H', true, 40, FontAtlas::Layer::Shadow, 3.0f, 2.0f);
    ASSERT_GT(fill.size.x, 0.0f);
    EXPECT_NEAR(fill.offset.y + fill.size.y, 1.0f, 1.0f) << "H stands on the baseline";
    // An outline of 3 adds 3 pixels on the left and 3 on the right.
    EXPECT_NEAR(outline.size.x - fill.size.x, 6.0f, 1.0f);
    EXPECT_GT(shadow.size.x, outline.size.x);
    EXPECT_EQ(fonts().Image(U' ', true, 40).size.x, 0.0f) << "blanks have no picture";
    // The picture sits in the glyph part of the atlas (v runs up from the bottom row).
    EXPECT_LT(fill.uv.y, 1.0f - static_cast<float>(SpriteAtlas::kSpriteRows) / SpriteAtlas::kHeight + 1e-6f);

    struct Case {
        float pixels;
        int size;
    };
    // Sizes snap to steps that grow coarser: 31.6 becomes 32, but 33 becomes 34 and 101 becomes
    // 100. The ends hold at 4 and 512.
    for (const Case& c : {Case{10.4f, 10}, Case{31.6f, 32}, Case{33.0f, 34}, Case{101.0f, 100}, Case{0.5f, 4},
                          Case{5000.0f, 512}})
        EXPECT_EQ(FontAtlas::PictureSize(c.pixels), c.size) << c.pixels;
}

TEST(FontAtlasTest, MakesRoomWhenTheGlyphPartIsFull) {
    SpriteAtlas atlas;
    FontAtlas fonts(atlas);
    // The generation rises when the glyph part is cleared, so uvs taken before a rise can no
    // longer be relied on.
    std::uint64_t generation = fonts.generation();
    FontAtlas::GlyphImage last;
    for (char32_t c = U'A'; c <= U'Z'; ++c) last = fonts.Image(c, true, 400);
    EXPECT_GT(fonts.generation(), generation) << "26 letters of 400 pixels fill the glyph part";
    ASSERT_GT(last.size.x, 0.0f);
    // The newest picture survived the clearing, and asking again finds it.
    FontAtlas::GlyphImage again = fonts.Image(U'Z', true, 400);
    EXPECT_EQ(again.uv, last.uv);
    // This samples the picture's middle, where the diagonal of Z runs. 1 - v turns the bottom-up v
    // into a row counted from the top.
    EXPECT_NE(atlas
                  .PixelAt(static_cast<int>(last.uv.x * SpriteAtlas::kWidth + last.size.x / 2),
                           static_cast<int>((1.0f - last.uv.y) * SpriteAtlas::kHeight + last.size.y / 2))
                  .w,
              0);
}

TEST(FontAtlasTest, WithoutFontsTextDrawsNothing) {
    LogCapture log;
    SpriteAtlas atlas;
    // The log capture stands before this line so that it also catches what the constructor
    // reports.
    FontAtlas fonts(atlas, {"/nonexistent-fonts"});
    EXPECT_FALSE(fonts.loaded());
    EXPECT_EQ(log.Count("DejaVuSans.ttf"), 1);
    EXPECT_TRUE(log.Contains("/nonexistent-fonts"));
    EXPECT_TRUE(fonts.Layout("LEVEL 1", 96, true, Text::Alignment::Center, {800, 140}).glyphs.empty());
    EXPECT_EQ(fonts.Image(U'A', false, 30).size.x, 0.0f);
}

}  // namespace
