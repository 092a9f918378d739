#pragma once

#include <filesystem>
#include <string>

#include "platform/render/Bitmap.h"

// PNG files, top row first.
class ImageFile {
public:
    // The largest width and height read; the game's pictures are far smaller.
    static constexpr int kMaxSide = 4096;

    // Throws std::runtime_error naming the file when it is missing, no readable picture, or
    // wider or taller than kMaxSide.
    static Bitmap ReadPng(const std::filesystem::path& file);
    static std::string EncodePng(const Bitmap& topRowFirst);
    // Replaces the file in one step (a crash leaves the old picture or the new one); throws
    // std::runtime_error naming the file.
    static void WritePng(const std::filesystem::path& file, const Bitmap& topRowFirst);
};
