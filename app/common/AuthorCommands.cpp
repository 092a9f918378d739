#include "app/common/AuthorCommands.h"

#include <cstdlib>
#include <optional>
#include <set>

#include "app/common/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "session/LevelManager.h"

namespace {
const char* kUsage =
    "usage: sidelane-author <command> [options]\n"
    "  prefs                      list every stored value as key=value\n"
    "  prefs set KEY VALUE        store an int (or a float when VALUE has a decimal point)\n"
    "  prefs reset                delete every stored value\n"
    "  levels get                 stage the level names of Resources/Levels in _tempLevelNames\n"
    "  levels set                 copy _tempLevelNames into _levelNames\n"
    "  levels check               report names of _levelNames with no template in Resources/Levels\n"
    "  bonus get                  put the names of Resources/Bonus in _bonusLevelNames\n"
    "  bonus check                report names of _bonusLevelNames with no template in Resources/Bonus\n"
    "options:\n"
    "  --data-dir DIR             the game's data folder (prefs)\n"
    "  --resources DIR            the authored data folder (levels, bonus)\n"
    "  --scene PATH               the scene holding the LevelManager (default Scenes/Main)\n";

// Keys the game reads as floats; everything else it stores is an int.
const std::set<std::string> kFloatKeys = {"levelOpenPercentage"};

struct CommandLine {
    std::vector<std::string> words;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> resources;
    std::string scene = "Scenes/Main";
};

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
        else if (arg.rfind("--", 0) == 0)
            throw std::invalid_argument("unknown option " + arg);
        else
            line.words.push_back(arg);
    }
    return line;
}

int Prefs(const CommandLine& line, std::ostream& out, std::ostream& err) {
    std::filesystem::path file = DataFolder::Resolve(line.dataDir) / "settings.db";
    std::unique_ptr<Settings> settings = Settings::Open(file);
    const auto& w = line.words;
    if (w.size() == 1) {
        for (const Settings::Entry& entry : settings->Entries()) out << entry.key << "=" << entry.text << "\n";
        return 0;
    }
    if (w[1] == "reset" && w.size() == 2) {
        settings->DeleteAll();
        out << "every stored value deleted from " << file.string() << "\n";
        return 0;
    }
    if (w[1] == "set" && w.size() == 4) {
        const std::string& key = w[2];
        const std::string& text = w[3];
        char* end = nullptr;
        bool asFloat = kFloatKeys.count(key) > 0 || text.find_first_of(".eE") != std::string::npos;
        for (const Settings::Entry& entry : settings->Entries())
            if (entry.key == key) asFloat = entry.kind == Settings::Kind::Float;
        if (asFloat) {
            float value = std::strtof(text.c_str(), &end);
            if (text.empty() || *end != '\0') {
                err << "sidelane-author: prefs set " << key << ": \"" << text << "\" is not a number\n";
                return 2;
            }
            settings->SetFloat(key, value);
        } else {
            long value = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
                err << "sidelane-author: prefs set " << key << ": \"" << text << "\" is not a whole number\n";
                return 2;
            }
            settings->SetInt(key, static_cast<int>(value));
        }
        out << key << "=" << text << "\n";
        return 0;
    }
    err << kUsage;
    return 2;
}

// Finds the LevelManager entry in a scene or template file, so its lists can be read and
// written back while everything else in the file stays as authored.
nlohmann::json* FindLevelManager(nlohmann::json& node, std::vector<std::string>& nested) {
    if (!node.is_object()) return nullptr;
    if (node.contains("template") && node["template"].is_string()) nested.push_back(node["template"].get<std::string>());
    if (node.contains("components") && node["components"].is_array())
        for (auto& component : node["components"])
            if (component.is_object() && component.value("type", "") == "LevelManager") return &component;
    for (const char* list : {"objects", "children"})
        if (node.contains(list) && node[list].is_array())
            for (auto& child : node[list])
                if (nlohmann::json* found = FindLevelManager(child, nested)) return found;
    return nullptr;
}

// The file that holds the manager: the scene itself, or a template it nests.
struct ManagerFile {
    std::string path;
    nlohmann::json data;
    nlohmann::json* entry = nullptr;
};

bool LocateManager(const std::string& path, ManagerFile& found, int depth = 0) {
    if (depth > 16) return false;
    found.path = path;
    found.data = Resources::LoadJson(path);
    std::vector<std::string> nested;
    found.entry = FindLevelManager(found.data, nested);
    if (found.entry) return true;
    for (const std::string& inner : nested)
        if (LocateManager(inner, found, depth + 1)) return true;
    return false;
}

int Levels(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
    bool bonus = w[0] == "bonus";
    if (w.size() != 2 || !(w[1] == "get" || w[1] == "check" || (!bonus && w[1] == "set"))) {
        err << kUsage;
        return 2;
    }
    if (line.resources) Resources::SetRoot(*line.resources);
    ManagerFile holder;
    if (!LocateManager(line.scene, holder)) {
        err << "sidelane-author: " << Resources::FilePath(line.scene).string()
            << ": no object has a LevelManager, nor does any template it nests\n";
        return 1;
    }
    std::filesystem::path file = Resources::FilePath(holder.path);
    nlohmann::json& scene = holder.data;
    nlohmann::json* entry = holder.entry;
    if (!entry->contains("fields")) (*entry)["fields"] = nlohmann::json::object();
    nlohmann::json& fields = (*entry)["fields"];

    RegisterGameTypes();
    std::unique_ptr<Settings> memory = Settings::OpenInMemory();
    Settings::SetActive(memory.get());
    Engine engine;
    GameObject* object = engine.scene().CreateObject("LevelManager");
    object->SetDormant(true);  // the lists only: no scene start, no level is built
    auto* manager = object->AddComponent<LevelManager>();
    auto readList = [&](const char* name, std::vector<std::string>& list) {
        if (!fields.contains(name)) return;
        NullReadContext context;
        try {
            Codec<std::vector<std::string>>::Read(fields[name], list, context);
        } catch (const FieldError& e) {
            throw LoadError(file.string() + ": LevelManager." + name + ": " + e.what());
        }
    };
    readList("_levelNames", manager->_levelNames);
    readList("_tempLevelNames", manager->_tempLevelNames);
    readList("_bonusLevelNames", manager->_bonusLevelNames);

    LogCapture capture;
    bool write = false;
    if (!bonus && w[1] == "get") {
        manager->GetLevelNames();
        fields["_tempLevelNames"] = manager->_tempLevelNames;
        write = true;
    } else if (!bonus && w[1] == "set") {
        manager->SetLevelNames();
        fields["_levelNames"] = manager->_levelNames;
        write = true;
    } else if (bonus && w[1] == "get") {
        manager->GetBonuseNames();
        fields["_bonusLevelNames"] = manager->_bonusLevelNames;
        write = true;
    } else if (!bonus) {
        manager->CheckLevelNames();
    } else {
        manager->CheckBonusNames();
    }
    Settings::SetActive(nullptr);
    if (write) {
        Files::WriteAtomically(file, scene.dump(2) + "\n");
        out << "wrote " << file.string() << "\n";
    }
    if (w[1] == "check") {
        int errors = capture.Count("error: ");
        out << (errors == 0 ? "every name has its template\n" : std::to_string(errors) + " name(s) have no template\n");
        return errors == 0 ? 0 : 1;
    }
    return 0;
}
}  // namespace

int RunAuthor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandLine line;
    try {
        line = ParseCommandLine(args);
    } catch (const std::invalid_argument& e) {
        err << "sidelane-author: " << e.what() << "\n" << kUsage;
        return 2;
    }
    if (line.words.empty() || line.words[0] == "help") {
        (line.words.empty() ? err : out) << kUsage;
        return line.words.empty() ? 2 : 0;
    }
    try {
        const std::string& command = line.words[0];
        if (command == "prefs") return Prefs(line, out, err);
        if (command == "levels" || command == "bonus") return Levels(line, out, err);
        err << "sidelane-author: unknown command \"" << command << "\"\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "sidelane-author: " << e.what() << "\n";
        return 1;
    }
}
