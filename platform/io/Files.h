#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whole-file reads and writes for the game's own files in the data folder.
class Files {
public:
    // Replaces the file's content in one step: the bytes go to a temporary file in the same
    // folder, are flushed to disk, and the temporary file is renamed over the target. A crash
    // leaves either the old content or the new one, never part of it. Throws std::runtime_error
    // naming the file on failure; the old content and the folder are then left as they were.
    static void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

    // The first half of WriteAtomically, for a caller that renames the file into place itself:
    // writes the bytes to a new temporary file next to the target, flushes and closes it, and
    // returns its path. Throws std::runtime_error naming the target; no temporary is left then.
    static std::filesystem::path WriteTemporary(const std::filesystem::path& target, std::string_view bytes);

    // The file's content, or nullopt if no file exists there. A file that exists but cannot be
    // read throws std::runtime_error naming it, so a caller never takes it for a missing one.
    static std::optional<std::string> ReadAll(const std::filesystem::path& path);

    static bool Exists(const std::filesystem::path& path);

    // Moves a damaged file out of the way so a fresh one can take its place, overwriting nothing:
    // to "<name>.damaged", or "<name>.damaged-2", "-3" and so on, the first name that is free.
    // Each companion (a suffix such as "-wal") that exists beside the file moves with it under
    // the same new name plus its suffix. Returns the file's new path. Throws std::runtime_error
    // naming the file when it cannot be moved; the file then stays where it was.
    static std::filesystem::path RenameAside(const std::filesystem::path& path,
                                             const std::vector<std::string>& companions = {});

    // The folder a file lies in ("." for a bare name).
    static std::filesystem::path FolderOf(const std::filesystem::path& path);
    // Makes renames into the folder survive a power cut.
    static void SyncFolder(const std::filesystem::path& folder);

    // Whether two names reach the same file: through "..", symbolic links or a second hard link.
    static bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
    // Whether the path names something inside the folder (or the folder itself), after "..",
    // and symbolic links are resolved.
    static bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder);

    Files() = delete;
};
