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

// Where a CPU texture's texels live between uploads.
enum class TexelCopy {
    InMemory,    // a full copy in memory, uploaded whole whenever it changes
    DeviceOnly,  // only the blocks written since the last upload wait in memory (the UI atlas)
};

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

// A texture whose texels come from the CPU and are uploaded when they change. Rows run bottom
// first: row 0 is v = 0, so a picture loaded from a PNG stands upright at uv (0, 1) top-left.
//
// A DeviceOnly texture starts transparent black and keeps no full copy in memory: each write
// waits as a block until the renderer takes it, so the device holds the only whole copy. Its
// texels are made in memory only when looked at before the renderer took any block (tests and
// renderer-less runs); looked at afterwards, it throws std::logic_error.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8,
              TexelCopy copy = TexelCopy::InMemory);
    explicit Texture2D(const Bitmap& bottomRowFirst);

    TextureFormat format() const { return format_; }
    TexelCopy texelCopy() const { return copy_; }
    const std::vector<std::uint8_t>& texels() const;
    // Replaces every texel (width * height * bytes per texel); throws std::invalid_argument on a
    // wrong size.
    void SetTexels(std::vector<std::uint8_t> texels);
    // Writes a block of texels (glyphs into an atlas); the block is clipped to the texture.
    void SetRegion(int x, int y, int w, int h, const std::uint8_t* texels);
    // Sets a block to transparent black; clipped like SetRegion.
    void ClearRegion(int x, int y, int w, int h);
    int bytesPerTexel() const { return format_ == TextureFormat::R8 ? 1 : 4; }

    // A DeviceOnly texture's writes since they were last taken, oldest first; a block with no
    // texels is cleared. For the renderer, which applies them to its copy.
    struct Block {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<std::uint8_t> texels;  // w * h texels, rows bottom first; empty: cleared
    };
    std::vector<Block> TakeBlocks() const;
    // Whether a full copy of the texels is in memory.
    bool hasTexelsInMemory() const { return !texels_.empty(); }

    // A PNG under the Resources folder ("Sprites/Coin.png"; ".png" is added when the path has no
    // extension), cached by file. Throws LoadError naming the file.
    static std::shared_ptr<const Texture2D> Load(const std::string& path);
    // A 1 x 1 white texture, what an untextured material samples.
    static std::shared_ptr<const Texture2D> White();

private:
    bool Clip(int& x, int& y, int& w, int& h) const;

    TextureFormat format_;
    mutable TexelCopy copy_ = TexelCopy::InMemory;
    mutable std::vector<std::uint8_t> texels_;
    mutable std::vector<Block> blocks_;
    mutable size_t waitingBytes_ = 0;  // in blocks_
    mutable bool blocksTaken_ = false;
};
