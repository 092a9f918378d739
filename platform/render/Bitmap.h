#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

// An 8-bit RGBA picture in memory. Who makes one says which way its rows run: screenshots and
// PNG files are top row first, texture contents bottom row first (row 0 is v = 0).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, row after row

    Bitmap() = default;
    Bitmap(int w, int h, glm::u8vec4 fill = {0, 0, 0, 0});

    bool empty() const { return width <= 0 || height <= 0; }
    // Throws std::out_of_range outside the picture.
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 colour);
    void Fill(glm::u8vec4 colour);
    void FlipRows();
};

// 0..1 colour to bytes, rounded and clamped.
glm::u8vec4 ToBytes(const glm::vec4& colour);
