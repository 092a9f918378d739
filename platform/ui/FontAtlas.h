#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/Text.h"

class SpriteAtlas;

// The code points of UTF-8 text. A malformed sequence (a stray continuation byte, a cut-off,
// overlong or surrogate sequence, a value past U+10FFFF) reads as one U+FFFD per bad byte.
std::u32string DecodeUtf8(std::string_view text);

// A label laid out in a box of the label's own units (the box's top-left corner at 0, 0; y down).
struct TextLayout {
    struct Glyph {
        char32_t codepoint = 0;
        glm::vec2 pen{0.0f};  // where the glyph's origin sits on its baseline
    };
    struct Line {
        float x = 0.0f;         // where the line starts
        float baseline = 0.0f;  // y of the baseline
        float width = 0.0f;     // advance width, trailing spaces left out
        int firstGlyph = 0;
        int glyphCount = 0;
    };
    std::vector<Glyph> glyphs;  // the visible ones: no spaces
    std::vector<Line> lines;
    // The size the label is set in: the authored size, or smaller when that did not fit.
    float fontSize = 0.0f;
    bool bold = false;
};

// DejaVu Sans and DejaVu Sans Bold through FreeType. Layout uses the fonts' scalable metrics, so a
// label has the same shape at every screen size; glyph pictures are rendered at the pixel size
// they are drawn at (sizes rounded to a few steps) and kept in the glyph part of the UI atlas,
// with a grown copy for outlines and a blurred one for shadows.
//
// The fonts come from Resources/Fonts, else from the system's DejaVu folder. Without them text
// draws nothing, with one error in the log.
class FontAtlas {
public:
    enum class Layer { Fill, Outline, Shadow };

    struct GlyphImage {
        // From the pen on the baseline to the picture's top-left corner, pixels, y down.
        glm::vec2 offset{0.0f};
        glm::vec2 size{0.0f};  // pixels; zero for blanks and when it found no room
        glm::vec4 uv{0.0f};    // as Sprite::uv
    };
    struct Metrics {  // em
        float ascender = 0.0f;
        float descender = 0.0f;  // negative: below the baseline
        float lineHeight = 0.0f;
        float capHeight = 0.0f;
    };

    // Opens the fonts from the first folder that has them; glyph pictures go into `atlas`.
    explicit FontAtlas(SpriteAtlas& atlas,
                       const std::vector<std::filesystem::path>& folders = DefaultFolders());
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    static std::vector<std::filesystem::path> DefaultFolders();

    bool loaded() const;
    // Whether the font has a glyph of its own for the code point.
    bool Covers(char32_t codepoint, bool bold) const;
    Metrics metrics(bool bold) const;
    float Advance(char32_t codepoint, bool bold);                   // em
    float Kerning(char32_t left, char32_t right, bool bold) const;  // em
    // Advance width of one line at a font size, kerning included.
    float LineWidth(std::u32string_view line, float fontSize, bool bold);

    // Lays out a label in a box: lines break at "\n" and, where a line is wider than the box,
    // between words; lines are aligned in the box and the block is centred vertically so that
    // capitals and digits sit in the middle. When the text does not fit at its size it is set
    // smaller until it does (to a third of the size at most). A box with no width or height
    // does neither: the text is placed about the box's origin.
    TextLayout Layout(std::string_view utf8, float fontSize, bool bold, Text::Alignment alignment,
                      glm::vec2 box);

    // The picture of a glyph at a pixel size, rendered on first use: the glyph itself, grown by
    // `outline` pixels, or grown and blurred by `blur` pixels. A code point the font lacks shows
    // the font's missing-glyph box.
    const GlyphImage& Image(char32_t codepoint, bool bold, int pixelSize, Layer layer = Layer::Fill,
                            float outline = 0.0f, float blur = 0.0f);
    // The pixel size a glyph picture is rendered at for text of `pixels` pixels: whole pixels
    // for small text, coarser steps for large, so that animated scales reuse pictures.
    static int PictureSize(float pixels);
    // Changes when the glyph pictures were thrown away to make room: uvs taken before are stale.
    std::uint64_t generation() const { return generation_; }

private:
    struct Face;
    struct FreeType;
    struct ImageKey {
        std::uint64_t packed;
        bool operator==(const ImageKey&) const = default;
    };
    struct ImageKeyHash {
        size_t operator()(const ImageKey& key) const { return std::hash<std::uint64_t>()(key.packed); }
    };

    const Face* FaceFor(bool bold) const;
    GlyphImage Render(const Face& face, char32_t codepoint, int pixelSize, Layer layer, float outline,
                      float blur);
    std::vector<std::u32string> WrapLines(const std::u32string& text, float fontSize, bool bold,
                                          float maxWidth);

    SpriteAtlas& atlas_;
    std::unique_ptr<FreeType> freetype_;
    std::unique_ptr<Face> regular_;
    std::unique_ptr<Face> bold_;
    std::unordered_map<std::uint64_t, float> advances_;
    std::unordered_map<ImageKey, GlyphImage, ImageKeyHash> images_;
    GlyphImage blank_;
    bool fullReported_ = false;
    std::uint64_t generation_ = 1;
};
