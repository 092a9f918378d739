#include "platform/render/Texture.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/core/Fields.h"
#include "platform/render/ImageFile.h"
#include "platform/resources/Resources.h"

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : Texture(std::max(width, 1), std::max(height, 1)), format_(format) {
    texels_.assign(
        static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerTexel()), 0);
}

Texture2D::Texture2D(const Bitmap& bitmap)
    : Texture(std::max(bitmap.width, 1), std::max(bitmap.height, 1)), format_(TextureFormat::RGBA8) {
    if (bitmap.empty())
        texels_.assign(4, 255);
    else
        texels_ = bitmap.pixels;
}

void Texture2D::SetTexels(std::vector<std::uint8_t> texels) {
    size_t expected =
        static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerTexel());
    if (texels.size() != expected)
        throw std::invalid_argument("a " + std::to_string(width_) + " x " + std::to_string(height_) +
                                    " texture takes " + std::to_string(expected) + " bytes, not " +
                                    std::to_string(texels.size()));
    texels_ = std::move(texels);
    Changed();
}

void Texture2D::SetRegion(int x, int y, int w, int h, const std::uint8_t* texels) {
    auto bpp = static_cast<size_t>(bytesPerTexel());
    int from = std::max(x, 0), to = std::min(x + w, width_);
    if (from < to)
        for (int row = 0; row < h; ++row) {
            int ty = y + row;
            if (ty < 0 || ty >= height_) continue;
            const std::uint8_t* source =
                texels +
                (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(from - x)) * bpp;
            std::copy_n(source, static_cast<size_t>(to - from) * bpp,
                        texels_.begin() + static_cast<std::ptrdiff_t>(
                                              (static_cast<size_t>(ty) * static_cast<size_t>(width_) +
                                               static_cast<size_t>(from)) *
                                              bpp));
        }
    Changed();
}

std::shared_ptr<const Texture2D> Texture2D::Load(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const Texture2D>> cache;
    if (!Resources::IsSafePath(path))
        throw LoadError("texture path \"" + path + "\" leads outside the resource folder");
    std::filesystem::path file = Resources::Root() / path;
    if (!file.has_extension()) file += ".png";
    std::string key = file.string();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Bitmap bitmap;
    try {
        bitmap = ImageFile::ReadPng(file);
    } catch (const std::runtime_error& e) {
        throw LoadError(e.what());
    }
    bitmap.FlipRows();
    auto texture = std::make_shared<const Texture2D>(bitmap);
    cache[key] = texture;
    return texture;
}

std::shared_ptr<const Texture2D> Texture2D::White() {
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
