#include "platform/render/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

Bitmap::Bitmap(int w, int h, glm::u8vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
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
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        pixels[i] = colour.x;
        pixels[i + 1] = colour.y;
        pixels[i + 2] = colour.z;
        pixels[i + 3] = colour.w;
    }
}

void Bitmap::FlipRows() {
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
}

glm::u8vec4 ToBytes(const glm::vec4& colour) {
    glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
    return {static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), static_cast<std::uint8_t>(c.z),
            static_cast<std::uint8_t>(c.w)};
}
