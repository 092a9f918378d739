/*
 * Gives the authoring commands their common ground. Arguments become a CommandLine of plain words
 * and options, from which CommandLog opens a log file and UseResourcesOption picks the data
 * folder. LocateComponent then searches a scene file and the templates it names for a component's
 * JSON entry, loading through the Resources roots, so the folder has to be chosen before a search.
 * CommandEngine supplies an engine with throwaway settings, and PrintTable lays out results.
 */
#include "app/common/AuthorCommand.h"

#include <stdexcept>

#include "app/common/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"

namespace author {

// Words keep their order, and a repeated option keeps its last value. Help is put in front of the
// words, so "levels --help" reads as "help levels" wherever the option stands.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves the loop's own index on, so the value is not read again as an argument. Whatever
        // follows is taken as it is: "--seed --json" makes "--json" the seed.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--data-dir")
            line.dataDir = value();
        else if (arg == "--resources")
            line.resources = value();
        else if (arg == "--scene")
            line.scene = value();
        else if (arg == "--seed")
            line.seed = value();
        else if (arg == "--at")
            line.at = value();
        else if (arg == "--level")
            line.level = value();
        else if (arg == "--bought")
            line.bought = value();
        else if (arg == "--active")
            line.active = value();
        else if (arg == "--log-file")
            line.logFile = value();
        else if (arg == "--verbose")
            line.verbose = true;
        else if (arg == "--levels")
            line.levels = value();
        else if (arg == "--seeds")
            line.seeds = value();
        else if (arg == "--jobs")
            line.jobs = value();
        else if (arg == "--json")
            line.json = value();
        else if (arg == "--game")
            line.game = value();
        else if (arg == "--timeout")
            line.timeout = value();
        else if (arg == "--help" || arg == "-h")
            line.words.insert(line.words.begin(), "help");
        else if (arg.rfind("--", 0) == 0)
            throw std::invalid_argument("unknown option " + arg);
        else
            line.words.push_back(arg);
    }
    return line;
}

CommandLog::CommandLog(const CommandLine& line) {
    if (!line.logFile) return;
    const std::filesystem::path& log = *line.logFile;
    const std::filesystem::path store = DataFolder::Resolve(line.dataDir) / "settings.db";
    // Every check comes before Log::SetFile, so a refused path is never opened and the file it
    // names keeps its content.
    std::vector<std::pair<std::string, std::filesystem::path>> inputs = Settings::OwnFiles(store);
    if (line.level) inputs.push_back({"the --level record", *line.level});
    inputs.push_back({"the save file", store.parent_path() / "Dataa.vesk"});
    // Only "save check" reads a file named by its third word, so that word is compared for this
    // command alone.
    if (line.words.size() > 2 && line.words[0] == "save" && line.words[1] == "check")
        inputs.push_back({"the checked file", line.words[2]});
    for (const auto& [what, input] : inputs)
        if (Files::SameFile(log, input))
            throw std::invalid_argument("--log-file: \"" + log.string() + "\" is " + what + " (\"" +
                                        input.string() + "\"): choose another file");
    // Mirrors UseResourcesOption: a given --resources replaces the usual root and the extra ones,
    // so only that folder is closed to the log. Change both together.
    std::vector<std::filesystem::path> roots = {line.resources.value_or(Resources::Root())};
    if (!line.resources)
        roots.insert(roots.end(), Resources::ExtraRoots().begin(), Resources::ExtraRoots().end());
    for (const std::filesystem::path& root : roots)
        if (Files::IsInside(log, root))
            throw std::invalid_argument("--log-file: \"" + log.string() +
                                        "\" lies inside the authored data (\"" + root.string() +
                                        "\"): choose a file outside it");
    Log::SetFile(log);
    // Stays false when no log file was asked for, so the destructor leaves the log alone.
    open_ = true;
}

CommandLog::~CommandLog() {
    if (open_) Log::CloseFile();
}

void UseResourcesOption(const CommandLine& line) {
    if (!line.resources) return;
    Resources::SetRoot(*line.resources);
    Resources::SetExtraRoots({});
}

// Searches depth first: a node's own components, then its "objects", then its "children".
// Templates named on the way are added to nested, even when nothing is found, so the caller can go
// on there. The result points into node and lasts only as long as that JSON is left in place.
nlohmann::json* FindComponentEntry(nlohmann::json& node, const std::string& type,
                                   std::vector<std::string>& nested) {
    if (!node.is_object()) return nullptr;
    if (node.contains("template") && node["template"].is_string())
        nested.push_back(node["template"].get<std::string>());
    if (node.contains("components") && node["components"].is_array())
        for (auto& component : node["components"])
            if (component.is_object() && component.value("type", "") == type) return &component;
    for (const char* list : {"objects", "children"})
        if (node.contains(list) && node[list].is_array())
            for (auto& child : node[list])
                if (nlohmann::json* found = FindComponentEntry(child, type, nested)) return found;
    return nullptr;
}

bool LocateComponent(const std::string& path, const std::string& type, ManagerFile& found, int depth) {
    // Ends the search when templates nest each other in a circle: depths 0 to 16 are loaded,
    // deeper ones count as not found.
    if (depth > 16) return false;
    found.path = path;
    found.data = Resources::LoadJson(path);
    std::vector<std::string> nested;
    // The entry points into found.data, so an edit through it changes the document that can be
    // written back to found.path. A copy of found would still point into the original's data.
    found.entry = FindComponentEntry(found.data, type, nested);
    if (found.entry) return true;
    // The file itself goes before its templates, which are tried in the order they were met. Each
    // try overwrites found, so after a false result it holds the last file loaded, with no entry.
    for (const std::string& inner : nested)
        if (LocateComponent(inner, type, found, depth + 1)) return true;
    return false;
}

namespace {
std::unique_ptr<Settings> ActiveMemorySettings() {
    std::unique_ptr<Settings> memory = Settings::OpenInMemory();
    Settings::SetActive(memory.get());
    return memory;
}
}  // namespace

// memory_ is declared before engine_, so the in-memory store is already active while the engine is
// built, and it is destroyed after the engine.
CommandEngine::CommandEngine(const std::string& objectName)
    : memory_(ActiveMemorySettings()), object_(engine_.scene().CreateObject(objectName)) {
    // The commands read templates and level assets by the kinds their files name.
    RegisterGameTypes();
    object_->SetDormant(true);
}

CommandEngine::~CommandEngine() {
    // Runs before the members are destroyed, so the active pointer never refers to a store that is
    // gone.
    Settings::SetActive(nullptr);
}

void PrintTable(std::ostream& out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    // One width for each header column, so a row should have no more cells than the header. With
    // header "id" and cells "7" and "120" the width is 3. Lengths are bytes.
    std::vector<size_t> widths(header.size(), 0);
    for (size_t c = 0; c < header.size(); ++c) widths[c] = header[c].size();
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t c = 0; c < cells.size(); ++c) {
            std::string cell = cells[c];
            // The last cell stays unpadded, so lines do not end in filler spaces.
            if (c + 1 < cells.size()) cell.resize(widths[c], ' ');
            text += (c == 0 ? "" : "  ") + cell;
        }
        out << text << "\n";
    };
    line(header);
    for (const auto& row : rows) line(row);
}

bool LocateManager(const std::string& path, ManagerFile& found) {
    return LocateComponent(path, "LevelManager", found);
}

}  // namespace author
