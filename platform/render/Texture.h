#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/RenderResource.h"

enum class TextureFormat {
    RGBA8,  // four bytes a texel
    R8,     // one byte a texel, read by shaders as white with that alpha (glyph atlases)
};

enum class TextureFilter { Linear, Nearest };

// A picture the renderer samples: a texture with content from the CPU or a render texture.
class Texture : public RenderResource {
public:
    ~Texture() override = default;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFilter filter = TextureFilter::Linear;
    bool repeat = false;  // wrap around outside 0..1 instead of clamping to the edge

protected:
    Texture(int width, int height) : width_(width), height_(height) {}
    int width_;
    int height_;
};

// A texture whose texels live on the CPU and are uploaded when they change. Rows run bottom
// first: row 0 is v = 0, so a picture loaded from a PNG stands upright at uv (0, 1) top-left.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    explicit Texture2D(const Bitmap& bottomRowFirst);

    TextureFormat format() const { return format_; }
    const std::vector<std::uint8_t>& texels() const { return texels_; }
    // Replaces every texel (width * height * bytes per texel); throws std::invalid_argument on a
    // wrong size.
    void SetTexels(std::vector<std::uint8_t> texels);
    // Writes a block of texels (glyphs into an atlas); the block is clipped to the texture.
    void SetRegion(int x, int y, int w, int h, const std::uint8_t* texels);
    int bytesPerTexel() const { return format_ == TextureFormat::R8 ? 1 : 4; }

    // A PNG under the Resources folder ("Sprites/Coin.png"; ".png" is added when the path has no
    // extension), cached by file. Throws LoadError naming the file.
    static std::shared_ptr<const Texture2D> Load(const std::string& path);
    // A 1 x 1 white texture, what an untextured material samples.
    static std::shared_ptr<const Texture2D> White();

private:
    TextureFormat format_;
    std::vector<std::uint8_t> texels_;
};
