/*
 * Packs sprites and glyph pictures into one texture and finds sprites by name. Add and AddGlyph
 * both go through Copy, which takes a place from its part's shelves, writes the padded pixels and
 * raises the version. Positions are counted from the top, while the texture stores its bottom row
 * first, so Copy, UvOf and PixelAt each flip y. Get tries the known names, then a PNG file, then
 * the placeholder, and remembers failures so that they are not loaded or reported again.
 */
#include "platform/ui/SpriteAtlas.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/resources/Resources.h"

namespace {
// Space around each picture, filled with copies of its edge pixels, so that filtering at the
// edge never reaches a neighbour.
constexpr int kPadding = 2;
constexpr const char* kPlaceholder = "placeholder";

std::string WithoutPngExtension(std::string_view name) {
    std::string result(name);
    if (result.size() > 4 && result.compare(result.size() - 4, 4, ".png") == 0)
        result.resize(result.size() - 4);
    return result;
}
}  // namespace

// Fills rows from left to right; a row is as tall as its tallest picture so far. Seven padded
// icons of 132 pixels take 924 of 1024 in an empty row, and the eighth starts a new row 132
// further down.
bool SpriteAtlas::Shelves::Place(int width, int height, glm::ivec2& at) {
    if (width > kWidth) return false;
    if (x + width > kWidth) {
        y += rowHeight;
        x = 0;
        rowHeight = 0;
    }
    if (y + height > bottom) return false;
    at = {x, y};
    x += width;
    rowHeight = std::max(rowHeight, height);
    return true;
}

SpriteAtlas::SpriteAtlas() {
    Add(kPlaceholder, Bitmap(8, 8, {255, 0, 255, 255}));
    // This pointer outlives later Adds because std::map never moves its elements, and nothing here
    // erases one.
    placeholder_ = Find(kPlaceholder);
    for (const std::string& name : ShapeSprites::Names()) {
        // Has a value for each of these names, since Names and Draw read the same table.
        std::optional<ShapeSprite> shape = ShapeSprites::Draw(name);
        Add(name, shape->image, shape->style);
    }
}

std::optional<glm::ivec2> SpriteAtlas::Copy(Shelves& shelves, const Bitmap& image) {
    glm::ivec2 at;
    if (image.width <= 0 || image.height <= 0 ||
        !shelves.Place(image.width + 2 * kPadding, image.height + 2 * kPadding, at))
        return std::nullopt;
    // One block with its padding, rows bottom first as the texture's.
    const int width = image.width + 2 * kPadding, height = image.height + 2 * kPadding;
    std::vector<std::uint8_t> block(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = -kPadding; y < image.height + kPadding; ++y) {
        std::uint8_t* row =
            &block[static_cast<size_t>(image.height + kPadding - 1 - y) * static_cast<size_t>(width) * 4];
        for (int x = -kPadding; x < image.width + kPadding; ++x) {
            // Clamping repeats the nearest edge pixel throughout the padding.
            glm::u8vec4 value =
                image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
            std::uint8_t* p = &row[static_cast<size_t>(x + kPadding) * 4];
            p[0] = value.x;
            p[1] = value.y;
            p[2] = value.z;
            p[3] = value.w;
        }
    }
    // The block's lower side, counted from the texture's bottom: a block 132 high at the top goes
    // to row 2048 - 132 = 1916.
    texture_.SetRegion(at.x, kHeight - (at.y + height), width, height, block.data());
    ++version_;
    // Skips the padding, so that uvs and pixel positions cover the picture alone.
    return at + kPadding;
}

glm::vec4 SpriteAtlas::UvOf(glm::ivec4 rect) const {
    auto w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    return {static_cast<float>(rect.x) / w, 1.0f - static_cast<float>(rect.y) / h,
            static_cast<float>(rect.x + rect.z) / w, 1.0f - static_cast<float>(rect.y + rect.w) / h};
}

bool SpriteAtlas::Add(const std::string& name, const Bitmap& image, const SpriteStyle& style) {
    std::optional<glm::ivec2> at = Copy(spriteShelves_, image);
    if (!at) {
        Log::Error("UI sprite \"" + name + "\" (" + std::to_string(image.width) + " x " +
                   std::to_string(image.height) +
                   " pixels) does not fit in the sprite atlas; it is left out");
        return false;
    }
    Sprite sprite;
    sprite.name = name;
    sprite.pixels = {at->x, at->y, image.width, image.height};
    sprite.uv = UvOf(sprite.pixels);
    sprite.style = style;
    // Reusing a name overwrites the Sprite in place, so pointers to it show the new picture; the
    // old pixels keep their space.
    sprites_.insert_or_assign(name, std::move(sprite));
    return true;
}

std::optional<glm::vec4> SpriteAtlas::AddGlyph(const Bitmap& image) {
    std::optional<glm::ivec2> at = Copy(glyphShelves_, image);
    if (!at) return std::nullopt;
    return UvOf({at->x, at->y, image.width, image.height});
}

void SpriteAtlas::ClearGlyphs() {
    // The glyph rows, kSpriteRows down to the last, are the texture's first rows.
    texture_.ClearRegion(0, 0, kWidth, kHeight - kSpriteRows);
    // Uvs handed out by AddGlyph before this no longer match their pictures and must be requested
    // again.
    glyphShelves_ = Shelves{kSpriteRows, kHeight, 0, kSpriteRows, 0};
    ++version_;
}

bool SpriteAtlas::LoadFile(const std::string& name, const std::filesystem::path& file) {
    Bitmap bitmap;
    try {
        bitmap = ImageFile::ReadPng(file);
    } catch (const std::runtime_error& error) {
        Log::Error(std::string("UI sprite: ") + error.what());
        return false;
    }
    return Add(name, bitmap);
}

int SpriteAtlas::LoadFolder(const std::string& resourceFolder) {
    std::filesystem::path folder = Resources::Root() / resourceFolder;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    // The same packing on every machine, whatever order the file system lists.
    std::sort(files.begin(), files.end());
    int added = 0;
    for (const auto& file : files) {
        std::string name = (std::filesystem::path(resourceFolder) / file.stem()).generic_string();
        if (LoadFile(name, file))
            ++added;
        else
            failedFiles_.insert(name);
    }
    return added;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

const Sprite& SpriteAtlas::Get(std::string_view name, std::string_view user) {
    if (name.empty()) return *Find("shape:rect");
    if (const Sprite* sprite = Find(name)) return *sprite;
    std::string path = WithoutPngExtension(name);
    if (const Sprite* sprite = Find(path)) return *sprite;
    // The name is checked before it becomes a file path. A file that fails to load is remembered
    // below, but a missing one is not, so it is found if it appears later.
    if (Resources::IsSafePath(path) && !failedFiles_.contains(path)) {
        std::filesystem::path file = Resources::Root() / (path + ".png");
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) {
            if (LoadFile(path, file)) return *Find(path);
            failedFiles_.insert(path);
        }
    }
    // insert reports true only the first time, so only the first user of a name is logged.
    if (warned_.insert(std::string(name)).second)
        Log::Warning("UI sprite \"" + std::string(name) + "\" is unknown" +
                     (user.empty() ? std::string() : " (used by " + std::string(user) + ")") +
                     "; drawn as a magenta placeholder");
    return *placeholder_;
}

// x and y count from the atlas's top-left corner and must lie inside it; nothing is clamped here.
glm::u8vec4 SpriteAtlas::PixelAt(int x, int y) const {
    const std::uint8_t* p =
        &texture_.texels()[(static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

glm::u8vec4 SpriteAtlas::SpritePixel(const Sprite& sprite, int x, int y) const {
    return PixelAt(sprite.pixels.x + std::clamp(x, 0, sprite.pixels.z - 1),
                   sprite.pixels.y + std::clamp(y, 0, sprite.pixels.w - 1));
}
