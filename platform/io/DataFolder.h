#pragma once

#include <filesystem>
#include <optional>

// Where the game keeps what it writes: settings, the save file, logs.
class DataFolder {
public:
    // The folder given by --data-dir if any, else "$XDG_DATA_HOME/sidelane", else
    // "$HOME/.local/share/sidelane". The folder is created if missing. Throws std::runtime_error
    // naming the folder when it cannot be created, or when no folder can be worked out at all.
    static std::filesystem::path Resolve(const std::optional<std::filesystem::path>& cliDir);

    // The game's folder for this run, set once it is resolved; empty in tests and tools.
    static const std::filesystem::path& Current() { return current_; }
    static void SetCurrent(std::filesystem::path folder) { current_ = std::move(folder); }

    DataFolder() = delete;

private:
    static inline std::filesystem::path current_;
};
