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

    // The folder of this run, for the game's own files outside the settings store (the save
    // file), as the runner resolved it at start. Current() throws std::runtime_error while none
    // is set, so code run without a runner (a test) never writes into the player's own folder.
    // An empty path unsets it again.
    static void SetCurrent(const std::filesystem::path& folder);
    static std::filesystem::path Current();
    static bool HasCurrent();

    DataFolder() = delete;
};
