#include "platform/io/Files.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

std::atomic<unsigned> temporaryCounter{0};

std::runtime_error FileError(const std::string& action, const std::filesystem::path& path, int error) {
    return std::runtime_error("cannot " + action + " \"" + path.string() + "\": " + std::strerror(error));
}

// Owns a file descriptor for the length of one operation.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // close() can report a failed delayed write, so a writer must see its result.
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Removes the temporary file unless the rename took it over.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void Release() { path_.clear(); }

private:
    std::filesystem::path path_;
};

// A new, uniquely named file next to the target. The name carries the process id and a counter;
// O_EXCL makes a leftover from a crashed run with the same id a clash to step past, never a file
// to write into. Created with 0666 so the umask gives it the usual permissions.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporaryPath) {
    const std::filesystem::path folder = Files::FolderOf(target);
    const std::string prefix = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (;;) {
        temporaryPath = folder / (prefix + std::to_string(temporaryCounter.fetch_add(1)));
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
}

bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void Files::WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    TemporaryFile temporary(WriteTemporary(path, bytes));
    if (::rename(temporary.path().c_str(), path.c_str()) != 0) throw FileError("replace", path, errno);
    temporary.Release();
    SyncFolder(FolderOf(path));
}

std::filesystem::path Files::WriteTemporary(const std::filesystem::path& target, std::string_view bytes) {
    if (target.empty() || !target.has_filename()) {
        throw std::runtime_error("cannot write \"" + target.string() + "\": not a file name");
    }
    std::filesystem::path temporaryPath;
    FileDescriptor fd(CreateTemporary(target, temporaryPath));
    if (!fd) throw FileError("write", target, errno);
    TemporaryFile temporary(temporaryPath);

    if (!WriteFully(fd.get(), bytes) || ::fsync(fd.get()) != 0) throw FileError("write", target, errno);
    if (fd.Close() != 0) throw FileError("write", target, errno);
    temporary.Release();
    return temporaryPath;
}

std::optional<std::string> Files::ReadAll(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError("read", path, errno);
    }
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("read", path, errno);
        }
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

bool Files::Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

namespace {

// A rename that fails with EEXIST instead of replacing a file already at the target. File systems
// without the no-replace flag get link() and unlink(), which refuse to replace just the same.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        error = errno;
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path Files::RenameAside(const std::filesystem::path& path,
                                         const std::vector<std::string>& companions) {
    if (!Exists(path))
        throw std::runtime_error("cannot rename \"" + path.string() + "\" aside: no such file");
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path aside = path;
        aside += attempt == 1 ? ".damaged" : ".damaged-" + std::to_string(attempt);
        bool taken = Exists(aside);
        for (const std::string& suffix : companions) taken = taken || Exists(aside.string() + suffix);
        if (taken) continue;
        int error = 0;
        if (!MoveWithoutReplacing(path, aside, error)) {
            if (error == EEXIST) continue;  // taken since the look
            throw FileError("rename aside", path, error);
        }
        for (const std::string& suffix : companions) {
            const std::filesystem::path companion = path.string() + suffix;
            if (Exists(companion) && !MoveWithoutReplacing(companion, aside.string() + suffix, error)) {
                throw FileError("rename aside", companion, error);
            }
        }
        SyncFolder(FolderOf(path));
        return aside;
    }
}

namespace {
std::optional<std::filesystem::path> Resolved(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) return std::nullopt;
    return full;
}
}  // namespace

bool Files::SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto left = Resolved(a);
    if (left && left == Resolved(b)) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

bool Files::IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto inner = Resolved(path);
    const auto outer = Resolved(folder);
    if (!inner || !outer) return false;
    auto [end, rest] = std::mismatch(outer->begin(), outer->end(), inner->begin(), inner->end());
    // A trailing separator leaves an empty last element on the folder's side.
    return end == outer->end() || (std::next(end) == outer->end() && end->empty());
}

std::filesystem::path Files::FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

void Files::SyncFolder(const std::filesystem::path& folder) {
    // Some file systems refuse to sync a folder; the new content is in place by then, so that is
    // not worth failing a write for.
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}
