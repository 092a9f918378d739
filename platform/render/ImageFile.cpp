/*
 * Decodes PNG bytes into four-channel bitmaps and encodes them back, with stb doing the
 * compression work. Reading loads the whole file, checks the size in its header, decodes, then
 * copies the pixels into a Bitmap that owns them. Writing builds the complete PNG in memory before
 * the file is touched. Failures raised here surface as std::runtime_error, with the file's name
 * added wherever a path is known.
 */
#include "platform/render/ImageFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/io/Files.h"

// The implementations stay private to this file, so another part of the engine may use the
// same headers without clashing symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {
// Width and height from a PNG's header chunk (IHDR, right after the signature), or none when
// the bytes do not start like a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> HeaderSize(const std::string& png) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // Width and height end at byte 24: 8 signature bytes, 4 of chunk length, 4 of chunk type, then
    // two 4-byte numbers. Checking the length first keeps the reads below in range.
    if (png.size() < 24 || png.compare(0, 8, kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // PNG numbers are big-endian: bytes 00 00 02 80 give 640. The unsigned cast stops bytes from
    // 0x80 up being sign-extended over the higher ones.
    auto word = [&png](size_t at) {
        std::uint32_t value = 0;
        for (size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<unsigned char>(png[at + k]);
        return value;
    };
    return std::pair{word(16), word(20)};
}
}  // namespace

Bitmap ImageFile::ReadPng(const std::filesystem::path& file) {
    auto bytes = Files::ReadAll(file);
    if (!bytes) throw std::runtime_error(file.string() + ": no such picture");
    int w = 0, h = 0, channels = 0;
    const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes->data());
    int length = static_cast<int>(std::min<size_t>(bytes->size(), INT_MAX));
    // The size from the header first: a huge picture is refused before any pixel is decoded.
    if (std::optional<std::pair<std::uint32_t, std::uint32_t>> size = HeaderSize(*bytes);
        size && (size->first > kMaxSide || size->second > kMaxSide))
        throw std::runtime_error(file.string() + ": the picture is " + std::to_string(size->first) + " x " +
                                 std::to_string(size->second) + " pixels; at most " +
                                 std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + " are read");
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not used.
    unsigned char* data = stbi_load_from_memory(encoded, length, &w, &h, &channels, 4);
    if (!data)
        throw std::runtime_error(file.string() + ": not a readable PNG picture (" + stbi_failure_reason() +
                                 ")");
    Bitmap bitmap;
    bitmap.width = w;
    bitmap.height = h;
    // Widened before multiplying, so the byte count is not computed in int.
    bitmap.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return bitmap;
}

std::string ImageFile::EncodePng(const Bitmap& bitmap) {
    if (bitmap.empty()) throw std::runtime_error("an empty picture cannot be written as PNG");
    std::string out;
    // stb hands over the output through a plain function pointer, so the lambda captures nothing
    // and the string travels as context.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &out, bitmap.width, bitmap.height, 4, bitmap.pixels.data(),
                                bitmap.width * 4))
        throw std::runtime_error("the picture could not be encoded as PNG");
    return out;
}

void ImageFile::WritePng(const std::filesystem::path& file, const Bitmap& bitmap) {
    std::string bytes;
    // EncodePng knows no path, so its error is rethrown with the file's name. A failure here
    // leaves an existing picture untouched.
    try {
        bytes = EncodePng(bitmap);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    Files::WriteAtomically(file, bytes);
}
