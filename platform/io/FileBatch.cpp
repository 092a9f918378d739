/*
 * Replaces a set of files as one change, in three passes over a list of StagedFile entries: write
 * each new content to a temporary, hard-link the old content to a second name, then rename the
 * temporaries into place. An exception in any pass goes through Undo, which reads from each entry
 * how far that file got. Once the last rename has succeeded nothing is rolled back; the second
 * names are removed and the folders synced.
 */
#include "platform/io/FileBatch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/io/Files.h"

namespace {

std::function<bool(FileBatch::Step, const std::filesystem::path&)>& FailureHook() {
    static std::function<bool(FileBatch::Step, const std::filesystem::path&)> hook;
    return hook;
}

// Shared by all batches in the process, so that two commits do not try the same name.
std::atomic<unsigned> keptCounter{0};

std::runtime_error FileError(const std::string& action, const std::filesystem::path& path, int error) {
    return std::runtime_error("cannot " + action + " \"" + path.string() + "\": " + std::strerror(error));
}

// Throws the error a full disk gives when a test's hook asks this step to fail.
void InjectedFailure(FileBatch::Step step, const std::filesystem::path& target, const char* action) {
    if (FailureHook() && FailureHook()(step, target)) throw FileError(action, target, ENOSPC);
}

// A second name for the old content, so that a failed rename later in the batch can put it back.
// Empty when the file system has no hard links: that file then cannot be put back.
std::filesystem::path KeepOld(const std::filesystem::path& target) {
    const std::string prefix = "." + target.filename().string() + ".old-" + std::to_string(::getpid()) + "-";
    for (;;) {
        std::filesystem::path kept =
            Files::FolderOf(target) / (prefix + std::to_string(keptCounter.fetch_add(1)));
        if (::link(target.c_str(), kept.c_str()) == 0) return kept;
        // The name is a leftover or belongs to someone else; the next round draws a new number.
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) return {};
        throw FileError("write", target, errno);
    }
}

// The progress of one target. A non-empty path names a file that was made beside the target, and
// replaced says the temporary has already become the target.
struct StagedFile {
    std::filesystem::path target, temporary, kept;
    bool existed = false, replaced = false;
};

// Puts every target back as it was and removes what the commit left beside them.
void Undo(std::vector<StagedFile>& staged) {
    for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
        if (it->replaced) {
            // Renaming the second name over the target restores the old content and uses up that
            // name in one step. A target that did not exist before is deleted instead.
            if (!it->kept.empty())
                ::rename(it->kept.c_str(), it->target.c_str());
            else if (!it->existed)
                ::unlink(it->target.c_str());
        } else {
            if (!it->temporary.empty()) ::unlink(it->temporary.c_str());
            if (!it->kept.empty()) ::unlink(it->kept.c_str());
        }
    }
}

}  // namespace

// Paths are compared as written, so two spellings of the same file make two entries.
void FileBatch::Add(const std::filesystem::path& path, std::string bytes) {
    for (size_t i = 0; i < paths_.size(); ++i)
        if (paths_[i] == path) {
            contents_[i] = std::move(bytes);
            return;
        }
    paths_.push_back(path);
    contents_.push_back(std::move(bytes));
}

void FileBatch::Commit() {
    std::vector<StagedFile> staged;
    // With the room set aside, push_back need not reallocate while a fresh temporary waits to be
    // recorded.
    staged.reserve(paths_.size());
    try {
        for (size_t i = 0; i < paths_.size(); ++i) {
            InjectedFailure(Step::Stage, paths_[i], "write");
            staged.push_back({paths_[i], Files::WriteTemporary(paths_[i], contents_[i]), {}});
        }
        for (StagedFile& file : staged) {
            struct stat status;
            // lstat looks at the name itself, so a symbolic link counts as existing even when its
            // target is missing.
            file.existed = ::lstat(file.target.c_str(), &status) == 0;
            if (!file.existed) continue;
            InjectedFailure(Step::KeepOld, file.target, "write");
            file.kept = KeepOld(file.target);
        }
        for (StagedFile& file : staged) {
            InjectedFailure(Step::Replace, file.target, "replace");
            if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
                throw FileError("replace", file.target, errno);
            // Set only after the rename worked, since Undo uses it to choose between restoring the
            // target and deleting the temporary.
            file.replaced = true;
        }
    } catch (...) {
        Undo(staged);
        throw;
    }

    // A set, so that a folder holding several of the files is synced once.
    std::set<std::filesystem::path> folders;
    for (const StagedFile& file : staged) {
        if (!file.kept.empty()) ::unlink(file.kept.c_str());
        folders.insert(Files::FolderOf(file.target));
    }
    for (const std::filesystem::path& folder : folders) Files::SyncFolder(folder);
}

void FileBatch::SetFailureHook(std::function<bool(Step, const std::filesystem::path&)> hook) {
    FailureHook() = std::move(hook);
}
