#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/ShapeSprites.h"

// One picture in the atlas.
struct Sprite {
    std::string name;
    glm::ivec4 pixels{0};  // x, y (from the top), width, height in the atlas
    // Texture coordinates of its top-left (u0, v0) and bottom-right (u1, v1) corners, in the
    // texture's convention: v = 0 is the bottom row.
    glm::vec4 uv{0.0f};
    SpriteStyle style;

    glm::vec2 size() const { return {pixels.z, pixels.w}; }
};

// The UI's one texture: every sprite and every glyph picture, so that a whole canvas draws with
// one call. RGBA with straight alpha.
//
// The upper part holds sprites: the drawn shapes and icons, PNG files of the sprite folder, and
// any PNG an Image names by resource path ("UI/Sprites/Star" is Resources/UI/Sprites/Star.png),
// loaded when first drawn. A name that is none of these draws as a magenta placeholder. The
// lower part holds glyph pictures (FontAtlas), thrown away together when it is full.
//
// The pixels live on the device: each picture waits in memory only until the renderer has
// uploaded it, so the atlas's 8 MB are not held twice. Looking at them on the CPU (PixelAt,
// BottomRowFirst) works before anything was drawn, as in tests.
class SpriteAtlas {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 2048;
    static constexpr int kSpriteRows = 768;  // rows 0..767 sprites, the rest glyphs

    // Draws the built-in shapes and icons.
    SpriteAtlas();

    // Adds every PNG in a folder under the resource root, named by resource path without the
    // extension. A missing folder adds nothing; a broken file is logged and left out. Returns
    // how many were added.
    int LoadFolder(const std::string& resourceFolder);
    // False (and logged) when the picture does not fit.
    bool Add(const std::string& name, const Bitmap& image, const SpriteStyle& style = {});

    const Sprite* Find(std::string_view name) const;
    // The sprite to draw for a name: a known one, a PNG found by resource path, "shape:rect"
    // for an empty name, or else the placeholder, with one warning per name naming `user`.
    const Sprite& Get(std::string_view name, std::string_view user = {});
    const Sprite& placeholder() const { return *placeholder_; }

    // A glyph picture in the glyph part: its uv (as Sprite::uv), or nothing when the part is full.
    std::optional<glm::vec4> AddGlyph(const Bitmap& image);
    // Empties the glyph part.
    void ClearGlyphs();

    int width() const { return kWidth; }
    int height() const { return kHeight; }
    // The pixels as the renderer samples them (bottom row first, as every texture).
    const Texture2D& texture() const { return texture_; }
    // What a texture takes: bottom row first.
    std::vector<std::uint8_t> BottomRowFirst() const { return texture_.texels(); }
    glm::u8vec4 PixelAt(int x, int y) const;
    // A sprite's pixel, x and y in the sprite's own pixels from its top-left corner.
    glm::u8vec4 SpritePixel(const Sprite& sprite, int x, int y) const;
    // Changes with every change of the pixels.
    std::uint64_t version() const { return version_; }

private:
    struct Shelves {
        int top = 0;
        int bottom = 0;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        bool Place(int width, int height, glm::ivec2& at);
    };

    std::optional<glm::ivec2> Copy(Shelves& shelves, const Bitmap& image);
    glm::vec4 UvOf(glm::ivec4 rect) const;
    bool LoadFile(const std::string& name, const std::filesystem::path& file);

    std::map<std::string, Sprite, std::less<>> sprites_;
    std::set<std::string, std::less<>> warned_;
    std::set<std::string, std::less<>> failedFiles_;
    const Sprite* placeholder_ = nullptr;
    Texture2D texture_{kWidth, kHeight, TextureFormat::RGBA8, TexelCopy::DeviceOnly};
    Shelves spriteShelves_{0, kSpriteRows, 0, 0, 0};
    Shelves glyphShelves_{kSpriteRows, kHeight, 0, kSpriteRows, 0};
    std::uint64_t version_ = 1;
};
