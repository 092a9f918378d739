/*
 * Picks the folder that holds the game's written data, makes sure it exists, and remembers one
 * folder for the run. Resolve takes a path from Choose and creates it, but does not store it:
 * SetCurrent has to be called with the result before Current is asked for it. The remembered path
 * is one process-wide value, and an empty path means none is set.
 */
#include "platform/io/DataFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace {

// An unset or empty variable counts as absent; a relative one too, since the freedesktop rules
// say such values are invalid and must be ignored.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (path.is_relative()) return std::nullopt;
    return path;
}

// A function-local static is built on first use, so the order in which other files' statics start
// up does not matter.
std::filesystem::path& CurrentFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The command-line folder is taken exactly as given, relative or not, while the environment
// folders get a subfolder: XDG_DATA_HOME=/data gives /data/sidelane.
std::filesystem::path Choose(const std::optional<std::filesystem::path>& cliDir) {
    if (cliDir) {
        // An empty name given explicitly is an error, not a reason to fall back to the
        // environment.
        if (cliDir->empty()) throw std::runtime_error("--data-dir: the folder name is empty");
        return *cliDir;
    }
    if (const auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME")) return *xdg / "sidelane";
    if (const auto home = AbsoluteFromEnvironment("HOME")) return *home / ".local" / "share" / "sidelane";
    throw std::runtime_error(
        "cannot find a data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
}

}  // namespace

std::filesystem::path DataFolder::Resolve(const std::optional<std::filesystem::path>& cliDir) {
    const std::filesystem::path folder = Choose(cliDir);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Checked separately: a file already standing at the path is not always reported as an error.
    std::error_code statError;
    if (error || !std::filesystem::is_directory(folder, statError)) {
        const std::string reason = error       ? error.message()
                                   : statError ? statError.message()
                                               : "a file of that name is in the way";
        throw std::runtime_error("cannot create the data folder \"" + folder.string() + "\": " + reason);
    }
    return folder;
}

void DataFolder::SetCurrent(const std::filesystem::path& folder) {
    CurrentFolder() = folder;
}

bool DataFolder::HasCurrent() {
    return !CurrentFolder().empty();
}

std::filesystem::path DataFolder::Current() {
    // An empty path joined with a file name would quietly point into the working directory, so a
    // missing folder throws here instead.
    if (CurrentFolder().empty()) throw std::runtime_error("no data folder is set for this run");
    return CurrentFolder();
}
