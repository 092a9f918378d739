#pragma once

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

// Keeps a designer's number within [min, max]. Outside them it logs an error naming where the
// number was written (file and field) and gives the nearest bound, so the game goes on.
inline int WithinAuthoredBounds(int value, int min, int max, const std::string& where) {
    if (value >= min && value <= max) return value;
    int used = std::clamp(value, min, max);
    Log::Error(where + ": " + std::to_string(value) + " is outside " + std::to_string(min) + ".." +
               std::to_string(max) + "; " + std::to_string(used) + " is used");
    return used;
}

// "file: field", or the field alone when the file is not known.
inline std::string AuthoredAt(const std::string& file, const std::string& field) {
    return file.empty() ? field : file + ": " + field;
}
