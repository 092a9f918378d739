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

    // The folder of the running game, set once at start (tests set their own); none until then.
    static void SetCurrent(std::optional<std::filesystem::path> folder);
    static const std::optional<std::filesystem::path>& Current();

    DataFolder() = delete;
};
