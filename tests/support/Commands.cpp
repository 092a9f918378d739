/*
 * Lets tests run programs and photograph scenes. RunCommand goes through the shell and gathers
 * output and exit code, while Author calls the tool's entry point in this process with string
 * streams. ShootSceneText writes the scene to a temporary folder, has ShootScene start the game
 * binary under xvfb-run, and decodes the PNG only after exit code 0.
 */
#include "tests/support/Commands.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/common/AuthorCommands.h"
#include "platform/render/ImageFile.h"
#include "tests/support/TestEngine.h"

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // popen reads standard output only, so the shell is told to merge standard error into it.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
    int status = pclose(pipe);
    // WEXITSTATUS has a meaning only after a normal exit; otherwise the code is -1, as when popen
    // fails.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

AuthorOutcome Author(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunAuthor(args, out, err);
    return {code, out.str(), err.str()};
}

std::string ShellQuote(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) {
        // Nothing can be escaped inside single quotes, so the quote is closed, escaped and
        // reopened: a'b becomes 'a'\''b'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return quoted;
}

bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

std::filesystem::path ShotFolder() {
    std::filesystem::path folder = std::filesystem::path(SIDELANE_GAME_BINARY).parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

CommandResult ShootScene(const std::filesystem::path& dataDir, const std::filesystem::path& scene,
                         const std::filesystem::path& shot, const std::string& at) {
    // A picture left by an earlier run would pass for this one, since ShootSceneText tests whether
    // the file exists.
    std::filesystem::remove(shot);
    return RunCommand("xvfb-run -a " + std::string(SIDELANE_GAME_BINARY) + " --headless --data-dir " +
                      ShellQuote(dataDir) + " --scene " + ShellQuote(scene) + " --screenshot " +
                      ShellQuote(shot) + " --at " + at);
}

SceneShot ShootSceneText(const std::string& sceneJson, const std::string& shotName, const std::string& at) {
    TempFolder folder;
    folder.Write("Scenes/Shot.json", sceneJson);
    std::filesystem::path shot = ShotFolder() / shotName;
    SceneShot result;
    result.game = ShootScene(folder / "data", folder / "Scenes/Shot", shot, at);
    if (result.game.exitCode == 0 && std::filesystem::exists(shot)) result.picture = ImageFile::ReadPng(shot);
    return result;
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "false" && std::string(ci) != "0";
}
