#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Replaces several files as one change. Commit first stages every file (its new content written
// to a temporary file next to the target and flushed), then renames the staged files over their
// targets. A failure while staging removes the temporaries and leaves every target as it was; a
// failed rename puts back the targets already replaced (their old content keeps a second name
// until the batch is through; a file system without hard links cannot keep it). Either every
// file has its new content or none has, so a full disk cannot leave half of a set of files that
// belong together.
class FileBatch {
public:
    // Adds a file to the batch; adding a path twice keeps the later content.
    void Add(const std::filesystem::path& path, std::string bytes);
    // Writes every added file. Throws std::runtime_error naming the file that failed; the files
    // are then as they were before. An empty batch writes nothing.
    void Commit();

    const std::vector<std::filesystem::path>& paths() const { return paths_; }

    // The operations of a commit, in the order it runs them for each file.
    enum class Step { Stage, KeepOld, Replace };
    // Tests make an operation fail as a full disk would: while a hook is set, a step for which
    // it returns true fails with ENOSPC. An empty hook removes it.
    static void SetFailureHook(std::function<bool(Step, const std::filesystem::path&)> hook);

private:
    std::vector<std::filesystem::path> paths_;
    std::vector<std::string> contents_;
};
