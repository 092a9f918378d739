/*
 * Keeps the texels of CPU textures until the renderer needs them, in one of two ways chosen by
 * copy_. An InMemory texture writes straight into texels_. A DeviceOnly texture queues its writes
 * in blocks_, whose order matters because later blocks overwrite earlier ones on replay.
 * TakeBlocks hands that queue over; before that, texels() can still turn it into a full copy, and
 * the texture is InMemory from then on. Load and White share finished textures as const.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "platform/core/Fields.h"
#include "platform/render/ImageFile.h"
#include "platform/resources/Resources.h"

namespace {
// Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, more than a 32-bit int holds.
size_t ByteSize(int w, int h, int bytesPerTexel) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bytesPerTexel);
}
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, TexelCopy copy)
    : Texture(std::max(width, 1), std::max(height, 1)), format_(format), copy_(copy) {
    // Both modes start all zero: the queued block has no texels, so it counts as a clear of the
    // whole area.
    if (copy_ == TexelCopy::InMemory)
        texels_.assign(ByteSize(width_, height_, bytesPerTexel()), 0);
    else
        blocks_.push_back(Block{0, 0, width_, height_, {}});  // the device's storage starts undefined
}

Texture2D::Texture2D(const Bitmap& bitmap)
    : Texture(std::max(bitmap.width, 1), std::max(bitmap.height, 1)), format_(TextureFormat::RGBA8) {
    // An empty bitmap becomes opaque white: four bytes of 255 fill the single texel that a 0 x 0
    // size is raised to.
    if (bitmap.empty())
        texels_.assign(4, 255);
    else
        texels_ = bitmap.pixels;
}

const std::vector<std::uint8_t>& Texture2D::texels() const {
    if (copy_ == TexelCopy::DeviceOnly && texels_.empty()) {
        if (blocksTaken_)
            throw std::logic_error("the texels of a " + std::to_string(width_) + " x " +
                                   std::to_string(height_) + " texture are on the device only");
        // Looked at before any upload: from here on it keeps a full copy like any texture.
        std::vector<Block> blocks = std::exchange(blocks_, {});
        // The queue is moved out and the mode switched before the replay, because SetRegion and
        // ClearRegion choose their path by copy_. Still DeviceOnly, they would only queue the
        // blocks again.
        waitingBytes_ = 0;
        copy_ = TexelCopy::InMemory;
        texels_.assign(ByteSize(width_, height_, bytesPerTexel()), 0);
        auto* self = const_cast<Texture2D*>(this);
        for (const Block& block : blocks)
            if (block.texels.empty())
                self->ClearRegion(block.x, block.y, block.w, block.h);
            else
                self->SetRegion(block.x, block.y, block.w, block.h, block.texels.data());
    }
    return texels_;
}

void Texture2D::SetTexels(std::vector<std::uint8_t> texels) {
    size_t expected = ByteSize(width_, height_, bytesPerTexel());
    if (texels.size() != expected)
        throw std::invalid_argument("a " + std::to_string(width_) + " x " + std::to_string(height_) +
                                    " texture takes " + std::to_string(expected) + " bytes, not " +
                                    std::to_string(texels.size()));
    if (copy_ == TexelCopy::DeviceOnly) {
        // The new texels cover the whole texture, so nothing of the older blocks would remain
        // visible.
        blocks_.clear();
        waitingBytes_ = texels.size();
        blocks_.push_back(Block{0, 0, width_, height_, std::move(texels)});
    } else {
        texels_ = std::move(texels);
    }
    Changed();
}

bool Texture2D::Clip(int& x, int& y, int& w, int& h) const {
    // The far edges are taken before x and y move. With width 8, x = -2 and w = 5, x1 is 3, then x
    // becomes 0 and w 3. When this returns false, w or h may be negative.
    int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = x1 - x;
    h = y1 - y;
    return w > 0 && h > 0;
}

void Texture2D::SetRegion(int x, int y, int w, int h, const std::uint8_t* texels) {
    const auto bpp = static_cast<size_t>(bytesPerTexel());
    // The source is laid out for the block as asked for, so its original corner and width are kept
    // to find the rows. With x = -2 and w = 5, each row skips 2 texels and the next row starts 5
    // further on.
    const int sourceX = x, sourceY = y, sourceWidth = w;
    if (!Clip(x, y, w, h)) return Changed();
    auto sourceRow = [&](int row) {
        return texels + (static_cast<size_t>(row - sourceY) * static_cast<size_t>(sourceWidth) +
                         static_cast<size_t>(x - sourceX)) *
                            bpp;
    };
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    if (copy_ == TexelCopy::InMemory) {
        for (int row = y; row < y + h; ++row)
            std::copy_n(sourceRow(row), rowBytes,
                        texels_.begin() + static_cast<std::ptrdiff_t>(
                                              (static_cast<size_t>(row) * static_cast<size_t>(width_) +
                                               static_cast<size_t>(x)) *
                                              bpp));
        return Changed();
    }
    Block block{x, y, w, h, std::vector<std::uint8_t>(rowBytes * static_cast<size_t>(h))};
    for (int row = y; row < y + h; ++row)
        std::copy_n(
            sourceRow(row), rowBytes,
            block.texels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row - y) * rowBytes));
    // Cleared blocks add no bytes. A 4 x 4 RGBA8 texture takes 64 bytes: four 2 x 2 writes of 16
    // stay queued, a fifth makes 80 and triggers the folding.
    waitingBytes_ += block.texels.size();
    blocks_.push_back(std::move(block));
    // Writes that nobody uploads (no renderer) are folded into a full copy once they would
    // outgrow one.
    if (!blocksTaken_ && waitingBytes_ > ByteSize(width_, height_, bytesPerTexel())) this->texels();
    Changed();
}

void Texture2D::ClearRegion(int x, int y, int w, int h) {
    if (!Clip(x, y, w, h)) return Changed();
    if (copy_ == TexelCopy::InMemory) {
        const auto bpp = static_cast<size_t>(bytesPerTexel());
        for (int row = y; row < y + h; ++row)
            std::fill_n(texels_.begin() + static_cast<std::ptrdiff_t>(
                                              (static_cast<size_t>(row) * static_cast<size_t>(width_) +
                                               static_cast<size_t>(x)) *
                                              bpp),
                        static_cast<size_t>(w) * bpp, std::uint8_t{0});
        return Changed();
    }
    // What the clear covers need not be sent at all.
    std::erase_if(blocks_, [&](const Block& b) {
        // Only blocks wholly inside the clear are dropped. One that sticks out stays ahead of it
        // in the queue, so the overlap is still wiped on replay.
        bool covered = b.x >= x && b.y >= y && b.x + b.w <= x + w && b.y + b.h <= y + h;
        if (covered) waitingBytes_ -= b.texels.size();
        return covered;
    });
    blocks_.push_back(Block{x, y, w, h, {}});
    Changed();
}

// Once blocks have been taken the queue no longer holds the full history, so blocksTaken_ makes
// texels() refuse to rebuild a DeviceOnly texture.
std::vector<Texture2D::Block> Texture2D::TakeBlocks() const {
    blocksTaken_ = true;
    waitingBytes_ = 0;
    return std::exchange(blocks_, {});
}

std::shared_ptr<const Texture2D> Texture2D::Load(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const Texture2D>> cache;
    if (!Resources::IsSafePath(path))
        throw LoadError("texture path \"" + path + "\" leads outside the resource folder");
    std::filesystem::path file = Resources::Root() / path;
    if (!file.has_extension()) file += ".png";
    // The key is the completed file path, so "Sprites/Coin" and "Sprites/Coin.png" share one
    // texture, and a changed root does not hit entries of the old one.
    std::string key = file.string();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Bitmap bitmap;
    try {
        bitmap = ImageFile::ReadPng(file);
    } catch (const std::runtime_error& e) {
        throw LoadError(e.what());
    }
    // PNG rows come top first, texture rows run bottom first.
    bitmap.FlipRows();
    auto texture = std::make_shared<const Texture2D>(bitmap);
    cache[key] = texture;
    return texture;
}

std::shared_ptr<const Texture2D> Texture2D::White() {
    // Built once, on first use, as a non-const texture, because its texels and filter must be set
    // before it is shared as const.
    static std::shared_ptr<const Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->SetTexels({255, 255, 255, 255});
        // One texel has nothing to filter: nearest reads the same white, and every untextured
        // pixel samples it (twice when lit), which a software rasteriser pays for by the tap.
        t->filter = TextureFilter::Nearest;
        return std::shared_ptr<const Texture2D>(t);
    }();
    return white;
}
