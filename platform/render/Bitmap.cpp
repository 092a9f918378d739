/*
 * Stores and edits RGBA pictures in memory, with the pixel (x, y) at byte (y * width + x) * 4.
 * Reading outside the picture throws, while writing there does nothing, so drawing code may run
 * over the edges. The code does not care which way the rows run; FlipRows turns one order into the
 * other.
 */
#include "platform/render/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

Bitmap::Bitmap(int w, int h, glm::u8vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    // Negative sizes have become 0, which gives an empty picture. The casts come before the
    // product, which could overflow an int.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (fill.x == fill.y && fill.y == fill.z && fill.z == fill.w) {
        pixels.assign(bytes, fill.x);  // one pass over the picture
        return;
    }
    pixels.resize(bytes);
    Fill(fill);
}

glm::u8vec4 Bitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside a " +
                                std::to_string(width) + " x " + std::to_string(height) + " picture");
    const std::uint8_t* p =
        &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::Set(int x, int y, glm::u8vec4 colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p =
        &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = colour.x;
    p[1] = colour.y;
    p[2] = colour.z;
    p[3] = colour.w;
}

void Bitmap::Fill(glm::u8vec4 colour) {
    // A dig mask is a 4 MB picture cleared as its slab is built: one byte value is a memset, any
    // other colour one row then copies of it.
    if (pixels.empty()) return;
    if (colour.x == colour.y && colour.y == colour.z && colour.z == colour.w) {
        std::memset(pixels.data(), colour.x, pixels.size());
        return;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    for (size_t i = 0; i + 3 < row; i += 4) std::memcpy(&pixels[i], &colour, 4);
    // Starts at the second row, as the first is the source of the copies.
    for (size_t offset = row; offset + row <= pixels.size(); offset += row)
        std::memcpy(&pixels[offset], pixels.data(), row);
}

void Bitmap::FlipRows() {
    size_t row = static_cast<size_t>(width) * 4;
    // Stops at the middle: of 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
}

glm::u8vec4 ToBytes(const glm::vec4& colour) {
    // The cast cuts off the fraction, so adding a half rounds: 0.5 gives 128, and 1 gives 255.5,
    // which still fits as 255.
    glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
    return {static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), static_cast<std::uint8_t>(c.z),
            static_cast<std::uint8_t>(c.w)};
}
