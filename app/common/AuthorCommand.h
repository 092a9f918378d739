#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/settings/Settings.h"

// What the commands of sidelane-author share: the parsed command line, the usage text and the
// scene-file helpers that find a component's entry in the authored data.
namespace author {

extern const char* const kUsage;

struct CommandLine {
    std::vector<std::string> words;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> resources;
    std::string scene = "Scenes/Main";
    std::optional<std::string> seed, at, level;
    std::optional<std::string> bought, active;  // save set: the flag lists
    std::optional<std::filesystem::path> logFile;
    bool verbose = false;
    // lab: the levels, seeds, parallel runs, JSON file, game binary and time-out per run
    std::optional<std::string> levels, seeds, jobs, json, game, timeout;
};

// Throws std::invalid_argument for an unknown option or one without its value.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Points the resource loader at --resources when it is given: the named folder only, no extra
// roots from the environment.
void UseResourcesOption(const CommandLine& line);

// Sends every log line to --log-file as long as it lives. A log file that names something the
// commands read or write (the authored data, the settings store, the --level record) is refused
// with std::invalid_argument before anything is opened.
class CommandLog {
public:
    explicit CommandLog(const CommandLine& line);
    ~CommandLog();
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

private:
    bool open_ = false;
};

// Finds a component's entry (the LevelManager, the level matrix) in a scene or template file,
// so its fields can be read and written back while everything else in the file stays as authored.
nlohmann::json* FindComponentEntry(nlohmann::json& node, const std::string& type,
                                   std::vector<std::string>& nested);

// The file that holds a component: the scene itself, or a template it nests.
struct ManagerFile {
    std::string path;
    nlohmann::json data;
    nlohmann::json* entry = nullptr;
};

bool LocateComponent(const std::string& path, const std::string& type, ManagerFile& found, int depth = 0);
bool LocateManager(const std::string& path, ManagerFile& found);

// A headless engine for one command, with an in-memory settings store active while it lives,
// so nothing the command builds touches the player's store. The command's components go on one
// dormant object: no scene start, so the authored data is read and never run.
class CommandEngine {
public:
    explicit CommandEngine(const std::string& objectName);
    ~CommandEngine();
    CommandEngine(const CommandEngine&) = delete;
    CommandEngine& operator=(const CommandEngine&) = delete;

    Scene& scene() { return engine_.scene(); }
    GameObject& object() { return *object_; }

private:
    std::unique_ptr<Settings> memory_;
    Engine engine_;
    GameObject* object_;
};

// Columns padded to their widest cell, two spaces apart; the last column is not padded.
void PrintTable(std::ostream& out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows);

// The commands; each returns the exit code of RunAuthor.
int Prefs(const CommandLine& line, std::ostream& out, std::ostream& err);
int Levels(const CommandLine& line, std::ostream& out, std::ostream& err);
int Matrix(const CommandLine& line, std::ostream& out, std::ostream& err);
int Theme(const CommandLine& line, std::ostream& out, std::ostream& err);
int Notifications(const CommandLine& line, std::ostream& out, std::ostream& err);
int Save(const CommandLine& line, std::ostream& out, std::ostream& err);
int Lab(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace author
