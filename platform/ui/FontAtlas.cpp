/*
 * Turns UTF-8 text into laid-out lines of glyphs, and renders single glyphs as white pictures with
 * their shape in alpha, stored in a SpriteAtlas. Layout decodes, filters, wraps and shrinks text
 * using font metrics in fractions of an em, without touching the atlas. Image looks a picture up
 * by a packed key and calls Render on a miss. When the atlas is full, Render clears its glyphs and
 * images_ and raises generation_, so earlier uv rectangles no longer hold. Both paths load glyphs
 * into the same FreeType faces, so calls must not overlap.
 */
#include "platform/ui/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/SpriteAtlas.h"

namespace {
constexpr char32_t kReplacement = 0xFFFD;
// The smallest a label is set when its text does not fit, against its authored size.
constexpr float kMinShrink = 0.35f;
// At 0.92 a step a label reaches the 0.35 floor by the 13th shrink, which bounds the loop in
// Layout.
constexpr float kShrinkStep = 0.92f;
constexpr int kMinPictureSize = 4;
constexpr int kMaxPictureSize = 512;

std::uint64_t AdvanceKey(char32_t codepoint, bool bold) {
    return (static_cast<std::uint64_t>(bold) << 32) | codepoint;
}

// What a label shows of its text: tabs as spaces, other control characters dropped.
std::u32string Printable(const std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    // A carriage return is below 0x20 and is dropped, so a CR LF pair leaves a single newline.
    for (char32_t c : text) {
        if (c == U'\t')
            out.push_back(U' ');
        else if (c == U'\n' || c >= 0x20)
            out.push_back(c);
    }
    return out;
}

std::u32string_view TrimTrailingSpaces(std::u32string_view line) {
    while (!line.empty() && line.back() == U' ') line.remove_suffix(1);
    return line;
}

struct GlyphDeleter {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};

// Two box passes on each axis: close to a Gaussian, cheap for the few shadows drawn.
void Blur(std::vector<float>& values, int width, int height, int radius) {
    // The sums must read values this pass has not changed yet, so each row or column is built here
    // and copied back only when finished.
    std::vector<float> line;
    auto pass = [&](int count, int length, auto at) {
        for (int k = 0; k < count; ++k) {
            line.assign(static_cast<size_t>(length), 0.0f);
            for (int i = 0; i < length; ++i) {
                float sum = 0.0f;
                for (int d = -radius; d <= radius; ++d)
                    if (i + d >= 0 && i + d < length) sum += at(k, i + d);
                // Dividing by the full window even at an edge treats what lies outside as
                // transparent. Radius 2 averages 5 values, so a lone 1.0 becomes 0.2 in five
                // places.
                line[static_cast<size_t>(i)] = sum / static_cast<float>(2 * radius + 1);
            }
            for (int i = 0; i < length; ++i) at(k, i) = line[static_cast<size_t>(i)];
        }
    };
    auto byRow = [&](int y, int x) -> float& {
        return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    auto byColumn = [&](int x, int y) -> float& {
        return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    // Each round spreads the shape by radius, so two rounds reach 2 * radius, which Render's
    // margin allows for.
    for (int round = 0; round < 2; ++round) {
        pass(height, width, byRow);
        pass(width, height, byColumn);
    }
}
}  // namespace

// Bad input never stops the decoding: a byte that starts no valid sequence gives one U+FFFD and
// reading resumes at the next byte. A text cut off after E2 82 thus ends in two replacements.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80           ? 1
                     : (byte >> 5) == 0x6  ? 2
                     : (byte >> 4) == 0xE  ? 3
                     : (byte >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 1) {
            out.push_back(byte);
            ++i;
            continue;
        }
        bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
        char32_t value = length == 2 ? byte & 0x1Fu : length == 3 ? byte & 0x0Fu : byte & 0x07u;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, the
        // euro sign.
        for (int k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            value = (value << 6) | (next & 0x3Fu);
        }
        // Indexed by length: a value that fits in a shorter sequence is refused, such as C0 80 for
        // 0. The test below also refuses surrogates and anything above 0x10FFFF.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            valid = false;
        if (valid) {
            out.push_back(value);
            i += static_cast<size_t>(length);
        } else {
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

// Owns the library and the stroker. A null library makes the FontAtlas constructor give up before
// opening fonts; with a null stroker, Render leaves glyphs unstroked.
struct FontAtlas::FreeType {
    FT_Library library = nullptr;
    FT_Stroker stroker = nullptr;
    FreeType() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_Stroker_New(library, &stroker) != 0) stroker = nullptr;
    }
    ~FreeType() {
        if (stroker) FT_Stroker_Done(stroker);
        if (library) FT_Done_FreeType(library);
    }
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;
};

struct FontAtlas::Face {
    FT_Face face = nullptr;
    Metrics metrics;
    float unitsPerEm = 1.0f;
    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

std::vector<std::filesystem::path> FontAtlas::DefaultFolders() {
    return {Resources::Root() / "Fonts", "/usr/share/fonts/truetype/dejavu"};
}

// Opens each style from the first folder with a usable file; an unreadable one is logged and the
// next folder tried. One missing style is not reported, as FaceFor puts the other in its place.
FontAtlas::FontAtlas(SpriteAtlas& atlas, const std::vector<std::filesystem::path>& folders)
    : atlas_(atlas), freetype_(std::make_unique<FreeType>()) {
    if (!freetype_->library) {
        Log::Error("UI text: FreeType cannot start; text is not drawn");
        return;
    }
    auto open = [&](const char* fileName) -> std::unique_ptr<Face> {
        for (const auto& folder : folders) {
            std::filesystem::path file = folder / fileName;
            std::error_code error;
            if (!std::filesystem::is_regular_file(file, error)) continue;
            auto face = std::make_unique<Face>();
            if (FT_New_Face(freetype_->library, file.string().c_str(), 0, &face->face) != 0 ||
                !FT_IS_SCALABLE(face->face)) {
                Log::Error("UI text: " + file.string() + " is not a font FreeType can read");
                continue;
            }
            FT_Face f = face->face;
            // Metrics are kept in ems: an ascender of 1500 units in an em of 2000 becomes 0.75,
            // and multiplying by a font size gives the real height.
            face->unitsPerEm = static_cast<float>(f->units_per_EM);
            face->metrics.ascender = static_cast<float>(f->ascender) / face->unitsPerEm;
            face->metrics.descender = static_cast<float>(f->descender) / face->unitsPerEm;
            face->metrics.lineHeight = static_cast<float>(f->height) / face->unitsPerEm;
            face->metrics.capHeight = face->metrics.ascender * 0.75f;
            if (FT_Get_Char_Index(f, 'H') != 0 && FT_Load_Char(f, 'H', FT_LOAD_NO_SCALE) == 0)
                face->metrics.capHeight =
                    static_cast<float>(f->glyph->metrics.horiBearingY) / face->unitsPerEm;
            return face;
        }
        return nullptr;
    };
    regular_ = open("DejaVuSans.ttf");
    bold_ = open("DejaVuSans-Bold.ttf");
    if (!regular_ && !bold_) {
        std::string where;
        for (const auto& folder : folders) where += (where.empty() ? "" : ", ") + folder.string();
        Log::Error("UI text: DejaVuSans.ttf and DejaVuSans-Bold.ttf are in none of " + where +
                   "; text is not drawn");
    }
}

FontAtlas::~FontAtlas() {
    // Faces before the library that made them.
    regular_.reset();
    bold_.reset();
}

bool FontAtlas::loaded() const {
    return regular_ || bold_;
}

const FontAtlas::Face* FontAtlas::FaceFor(bool bold) const {
    // One style stands in for the other when only one was found.
    if (bold) return bold_ ? bold_.get() : regular_.get();
    return regular_ ? regular_.get() : bold_.get();
}

bool FontAtlas::Covers(char32_t codepoint, bool bold) const {
    const Face* face = FaceFor(bold);
    // Index 0 is FreeType's missing glyph. Advance and Render do not test for it, so an uncovered
    // codepoint is measured and drawn as that glyph.
    return face && FT_Get_Char_Index(face->face, codepoint) != 0;
}

FontAtlas::Metrics FontAtlas::metrics(bool bold) const {
    const Face* face = FaceFor(bold);
    return face ? face->metrics : Metrics{};
}

// Kept in ems, so one cached entry serves every font size. A glyph that fails to load is stored as
// 0 and not tried again.
float FontAtlas::Advance(char32_t codepoint, bool bold) {
    std::uint64_t key = AdvanceKey(codepoint, bold);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    const Face* face = FaceFor(bold);
    float advance = 0.0f;
    if (face && FT_Load_Glyph(face->face, FT_Get_Char_Index(face->face, codepoint), FT_LOAD_NO_SCALE) == 0)
        advance = static_cast<float>(face->face->glyph->metrics.horiAdvance) / face->unitsPerEm;
    advances_.emplace(key, advance);
    return advance;
}

float FontAtlas::Kerning(char32_t left, char32_t right, bool bold) const {
    const Face* face = FaceFor(bold);
    if (!face || !FT_HAS_KERNING(face->face)) return 0.0f;
    FT_Vector kerning{};
    if (FT_Get_Kerning(face->face, FT_Get_Char_Index(face->face, left), FT_Get_Char_Index(face->face, right),
                       FT_KERNING_UNSCALED, &kerning) != 0)
        return 0.0f;
    return static_cast<float>(kerning.x) / face->unitsPerEm;
}

// Adds up in ems and scales at the end. Layout moves its pen by the same advances and kerning, so
// measured widths and glyph positions agree.
float FontAtlas::LineWidth(std::u32string_view line, float fontSize, bool bold) {
    float width = 0.0f;
    char32_t previous = 0;
    for (char32_t c : line) {
        if (previous) width += Kerning(previous, c, bold);
        width += Advance(c, bold);
        previous = c;
    }
    return width * fontSize;
}

// Splits at newlines, then wraps each paragraph if maxWidth is above 0. An empty paragraph still
// yields an empty line, so blank lines keep their height. Lines may keep trailing spaces, which
// Layout trims before measuring.
std::vector<std::u32string> FontAtlas::WrapLines(const std::u32string& text, float fontSize, bool bold,
                                                 float maxWidth) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find(U'\n', start);
        std::u32string paragraph =
            text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        if (maxWidth <= 0.0f) {
            lines.push_back(paragraph);
        } else {
            // Greedy: as many words on each line as fit; a word wider than the box stays whole.
            std::u32string line;
            size_t wordStart = 0;
            while (wordStart <= paragraph.size()) {
                size_t wordEnd = paragraph.find(U' ', wordStart);
                if (wordEnd == std::u32string::npos) wordEnd = paragraph.size();
                std::u32string word = paragraph.substr(wordStart, wordEnd - wordStart);
                std::u32string candidate = wordStart == 0 ? word : line + U' ' + word;
                // Without the check that the line holds more than spaces, leading spaces before an
                // overlong word would become a line of their own.
                if (wordStart > 0 && !TrimTrailingSpaces(line).empty() &&
                    LineWidth(TrimTrailingSpaces(candidate), fontSize, bold) > maxWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                wordStart = wordEnd + 1;
            }
            lines.push_back(line);
        }
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

// With a box positive in both directions, wraps and shrinks the text until it fits or reaches the
// floor; otherwise keeps the size and breaks only at newlines. Positions still come from the box
// then, so a zero box centres the block vertically on 0. With no font, or a size that is not
// positive and finite, the layout has no lines.
TextLayout FontAtlas::Layout(std::string_view utf8, float fontSize, bool bold, Text::Alignment alignment,
                             glm::vec2 box) {
    TextLayout layout;
    layout.bold = bold;
    if (!loaded() || !(fontSize > 0.0f) || !std::isfinite(fontSize)) return layout;
    std::u32string text = Printable(DecodeUtf8(utf8));
    const Metrics m = metrics(bold);
    bool bounded = box.x > 0.0f && box.y > 0.0f;

    float size = fontSize;
    std::vector<std::u32string> lines;
    while (true) {
        // Wrapping is redone for each size, because smaller type fits more words on a line. From
        // 40 the sizes run 40, 36.8, 33.856 and so on down to 14.
        lines = WrapLines(text, size, bold, bounded ? box.x : 0.0f);
        if (!bounded) break;
        float widest = 0.0f;
        for (const auto& line : lines)
            widest = std::max(widest, LineWidth(TrimTrailingSpaces(line), size, bold));
        float height =
            (m.ascender - m.descender + static_cast<float>(lines.size() - 1) * m.lineHeight) * size;
        // A hair of slack so that rounding never shrinks a label that fits exactly.
        if ((widest <= box.x * 1.001f && height <= box.y * 1.001f) || size <= fontSize * kMinShrink) break;
        // Taking the larger of the two lands size exactly on the floor, so the <= test above ends
        // the loop even for text that still does not fit.
        size = std::max(size * kShrinkStep, fontSize * kMinShrink);
    }

    float capHeight = m.capHeight * size, lineHeight = m.lineHeight * size;
    // Centres by capital height rather than full ascent and descent. In a box 100 high, with
    // capHeight 30 and lineHeight 50, two lines span 80: top is 10 and the baselines fall at 40
    // and 90.
    float top = (box.y - (capHeight + static_cast<float>(lines.size() - 1) * lineHeight)) * 0.5f;
    layout.fontSize = size;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u32string_view content = TrimTrailingSpaces(lines[i]);
        TextLayout::Line line;
        line.width = LineWidth(content, size, bold);
        line.baseline = top + capHeight + static_cast<float>(i) * lineHeight;
        switch (alignment) {
            case Text::Alignment::Left:
                line.x = 0.0f;
                break;
            case Text::Alignment::Center:
                line.x = (box.x - line.width) * 0.5f;
                break;
            case Text::Alignment::Right:
                line.x = box.x - line.width;
                break;
        }
        line.firstGlyph = static_cast<int>(layout.glyphs.size());
        float pen = line.x;
        char32_t previous = 0;
        for (char32_t c : content) {
            if (previous) pen += Kerning(previous, c, bold) * size;
            // Spaces move the pen but add no glyph, so glyphCount can be lower than the number of
            // characters in the line.
            if (c != U' ') layout.glyphs.push_back({c, {pen, line.baseline}});
            pen += Advance(c, bold) * size;
            previous = c;
        }
        line.glyphCount = static_cast<int>(layout.glyphs.size()) - line.firstGlyph;
        layout.lines.push_back(line);
    }
    return layout;
}

// Rounds to a coarser grid as sizes grow, so that close sizes share one picture: 51 becomes 52 and
// 97 becomes 96. NaN, zero and negative sizes give the minimum.
int FontAtlas::PictureSize(float pixels) {
    if (!(pixels > 0.0f)) return kMinPictureSize;
    float step = pixels <= 32.0f ? 1.0f : pixels <= 96.0f ? 2.0f : 4.0f;
    return std::clamp(static_cast<int>(std::lround(pixels / step) * static_cast<long>(step)), kMinPictureSize,
                      kMaxPictureSize);
}

// The returned reference points into images_, which a later call may clear when the atlas fills
// up, so use or copy it before asking for another glyph. A failed render is cached as well and not
// repeated until images_ is cleared.
const FontAtlas::GlyphImage& FontAtlas::Image(char32_t codepoint, bool bold, int pixelSize, Layer layer,
                                              float outline, float blur) {
    pixelSize = std::clamp(pixelSize, kMinPictureSize, kMaxPictureSize);
    // Values a layer does not use are zeroed before the key is built, or they would split one
    // picture into several entries.
    if (layer == Layer::Fill) outline = 0.0f;
    if (layer != Layer::Shadow) blur = 0.0f;
    // Quarter pixels, capped at 255 to fit 8 bits. 1.3 becomes 5 and Render gets 1.25, so a
    // picture matches its key whichever value asked for it first.
    auto quarter = [](float pixels) {
        return static_cast<std::uint64_t>(std::clamp(std::lround(pixels * 4.0f), 0L, 255L));
    };
    // Bits 0 to 20 hold the codepoint, 21 the style, 22 to 31 the size (at most 512, so 10 bits
    // are enough), then the layer from 32, outline from 34 and blur from 42.
    ImageKey key{static_cast<std::uint64_t>(codepoint & 0x1FFFFF) | (static_cast<std::uint64_t>(bold) << 21) |
                 (static_cast<std::uint64_t>(pixelSize) << 22) | (static_cast<std::uint64_t>(layer) << 32) |
                 (quarter(outline) << 34) | (quarter(blur) << 42)};
    if (auto it = images_.find(key); it != images_.end()) return it->second;
    const Face* face = FaceFor(bold);
    if (!face) return blank_;
    // Held by value and inserted only afterwards, because Render may clear images_ on its way.
    GlyphImage image = Render(*face, codepoint, pixelSize, layer, static_cast<float>(quarter(outline)) / 4.0f,
                              static_cast<float>(quarter(blur)) / 4.0f);
    return images_.emplace(key, image).first->second;
}

FontAtlas::GlyphImage FontAtlas::Render(const Face& face, char32_t codepoint, int pixelSize, Layer layer,
                                        float outline, float blur) {
    FT_Face f = face.face;
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)) != 0) return {};
    // Light hinting sharpens horizontal stems without moving advances, which come from the
    // scalable metrics.
    if (FT_Load_Glyph(f, FT_Get_Char_Index(f, codepoint), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0 ||
        f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};
    FT_Glyph raw = nullptr;
    if (FT_Get_Glyph(f->glyph, &raw) != 0) return {};
    std::unique_ptr<FT_GlyphRec_, GlyphDeleter> glyph(raw);
    if (layer != Layer::Fill && outline > 0.0f && freetype_->stroker) {
        // FreeType takes the radius in 64ths of a pixel: 1.25 is passed as 80.
        FT_Stroker_Set(freetype_->stroker, static_cast<FT_Fixed>(std::lround(outline * 64.0f)),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        // The stroke call destroys the glyph it is given and puts the new one in raw. The smart
        // pointer must let go first and take over afterwards, or the old glyph would be freed
        // twice.
        raw = glyph.release();
        // The outside border of every contour: the glyph grown by the radius.
        FT_Error error = FT_Glyph_StrokeBorder(&raw, freetype_->stroker, 0, 1);
        glyph.reset(raw);
        if (error != 0) return {};
    }
    raw = glyph.release();
    FT_Error error = FT_Glyph_To_Bitmap(&raw, FT_RENDER_MODE_NORMAL, nullptr, 1);
    glyph.reset(raw);
    if (error != 0) return {};
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph.get());
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    if (width == 0 || height == 0) return {};

    // A transparent margin keeps filtering at the quad's edge clean; a shadow needs room to spread.
    int radius = layer == Layer::Shadow ? std::max(1, static_cast<int>(std::lround(blur))) : 0;
    // A blur of 3 needs 6 pixels to spread plus 1 for the clear border: margin is 7, and the
    // picture grows by 14 in width and height.
    int margin = 1 + 2 * radius;
    int w = width + 2 * margin, h = height + 2 * margin;
    std::vector<float> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer + y * bitmap.pitch
                                                     : bitmap.buffer + (height - 1 - y) * -bitmap.pitch;
        for (int x = 0; x < width; ++x)
            coverage[static_cast<size_t>(y + margin) * static_cast<size_t>(w) +
                     static_cast<size_t>(x + margin)] = row[x] / 255.0f;
    }
    if (radius > 0) Blur(coverage, w, h, radius);
    Bitmap picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.Set(
                x, y,
                {255, 255, 255,
                 static_cast<std::uint8_t>(std::lround(
                     std::clamp(
                         coverage[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)],
                         0.0f, 1.0f) *
                     255.0f))});

    std::optional<glm::vec4> uv = atlas_.AddGlyph(picture);
    if (!uv) {
        // Full: start the glyph part afresh; what the screen shows now is rendered again.
        atlas_.ClearGlyphs();
        images_.clear();
        // Every uv handed out before now points at cleared space; a changed generation_ is the
        // sign that those images must be asked for again.
        ++generation_;
        uv = atlas_.AddGlyph(picture);
    }
    if (!uv) {
        // No room even after clearing means the picture is too large, which is logged only once
        // per FontAtlas.
        if (!fullReported_)
            Log::Error("UI text: a glyph of " + std::to_string(pixelSize) +
                       " pixels does not fit in the atlas");
        fullReported_ = true;
        return {};
    }
    GlyphImage image;
    // FreeType counts top upwards from the baseline while y runs down here, hence the minus. With
    // left 2, top 20 and margin 1 the offset is (1, -21).
    image.offset = {static_cast<float>(bitmapGlyph->left - margin),
                    -static_cast<float>(bitmapGlyph->top + margin)};
    image.size = {static_cast<float>(w), static_cast<float>(h)};
    image.uv = *uv;
    return image;
}
