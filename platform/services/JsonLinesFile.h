#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

// A file that gets one JSON object per line, appended and flushed at once so that what was
// recorded is there even when the run ends badly. A file that cannot be written is reported
// once and the lines are dropped: recording never stops the game.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path file);
    void Append(const nlohmann::json& line);
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::ofstream out_;
    bool failed_ = false;
};
