#include "app/common/AuthorCommands.h"

#include <cstdlib>
#include <iomanip>
#include <optional>
#include <random>
#include <set>

#include "app/common/GameTypes.h"
#include "level/LevelAssets.h"
#include "level/LevelMatrixHolder.h"
#include "level/LevelMatrixManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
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
    "  matrix build [--seed N]    rebuild the level list from the level matrix and store the draw state\n"
    "  matrix insert --at N --level FILE\n"
    "                             insert the level record in FILE (JSON) at position N of the list\n"
    "  matrix show                print the level list and the matrix rows as tables\n"
    "options:\n"
    "  --data-dir DIR             the game's data folder (prefs)\n"
    "  --resources DIR            the authored data folder (levels, bonus, matrix)\n"
    "  --scene PATH               the scene holding the LevelManager and the level matrix (default "
    "Scenes/Main)\n";

// Keys the game reads as floats; everything else it stores is an int.
const std::set<std::string> kFloatKeys = {"levelOpenPercentage"};

struct CommandLine {
    std::vector<std::string> words;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> resources;
    std::string scene = "Scenes/Main";
    std::optional<std::string> seed, at, level;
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
        else if (arg == "--seed")
            line.seed = value();
        else if (arg == "--at")
            line.at = value();
        else if (arg == "--level")
            line.level = value();
        else if (arg.rfind("--", 0) == 0)
            throw std::invalid_argument("unknown option " + arg);
        else
            line.words.push_back(arg);
    }
    return line;
}

int Prefs(const CommandLine& line, std::ostream& out, std::ostream& err) {
    std::filesystem::path file = DataFolder::Resolve(line.dataDir) / "settings.db";
    std::unique_ptr<Settings> settings = line.words == std::vector<std::string>{"prefs", "reset"}
                                             ? Settings::OpenOrReplace(file)
                                             : Settings::Open(file);
    const auto& w = line.words;
    if (w.size() == 1) {
        for (const Settings::Entry& entry : settings->Entries())
            out << entry.key << "=" << entry.text << "\n";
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

// Finds a component's entry (the LevelManager, the level matrix) in a scene or template file,
// so its fields can be read and written back while everything else in the file stays as authored.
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

// The file that holds a component: the scene itself, or a template it nests.
struct ManagerFile {
    std::string path;
    nlohmann::json data;
    nlohmann::json* entry = nullptr;
};

bool LocateComponent(const std::string& path, const std::string& type, ManagerFile& found, int depth = 0) {
    if (depth > 16) return false;
    found.path = path;
    found.data = Resources::LoadJson(path);
    std::vector<std::string> nested;
    found.entry = FindComponentEntry(found.data, type, nested);
    if (found.entry) return true;
    for (const std::string& inner : nested)
        if (LocateComponent(inner, type, found, depth + 1)) return true;
    return false;
}

bool LocateManager(const std::string& path, ManagerFile& found) {
    return LocateComponent(path, "LevelManager", found);
}

int Levels(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
    bool bonus = w[0] == "bonus";
    if (w.size() != 2 || !(w[1] == "get" || w[1] == "check" || (!bonus && w[1] == "set"))) {
        err << kUsage;
        return 2;
    }
    if (line.resources) {
        // The named folder only: no extra roots from the environment.
        Resources::SetRoot(*line.resources);
        Resources::SetExtraRoots({});
    }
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
        out << (errors == 0 ? "every name has its template\n"
                            : std::to_string(errors) + " name(s) have no template\n");
        return errors == 0 ? 0 : 1;
    }
    return 0;
}
// Writes component fields for a file: the level data holds asset paths, never object references.
class PlainWriteContext : public FieldWriteContext {
public:
    nlohmann::json ObjectRef(GameObject*) override { return nullptr; }
};

// Reads a component's authored fields from its entry; an error names the file and the field.
void ReadComponentFields(const nlohmann::json& entry, Component& component, const std::string& type,
                         const std::filesystem::path& file) {
    if (!entry.contains("fields")) return;
    NullReadContext context;
    try {
        ReadRecordFields(
            entry["fields"], context, [&](FieldVisitor& v) { component.Fields(v); }, type.c_str());
    } catch (const FieldError& e) {
        std::string detail = e.what();
        throw LoadError(file.string() + ": " + type + (detail.empty() || detail[0] == '.' ? "" : ": ") +
                        detail);
    }
}

std::string SectionName(const TemplateRef& section) {
    if (!section) return "-";
    size_t slash = section->path.rfind('/');
    return slash == std::string::npos ? section->path : section->path.substr(slash + 1);
}

void PrintTable(std::ostream& out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths(header.size(), 0);
    for (size_t c = 0; c < header.size(); ++c) widths[c] = header[c].size();
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t c = 0; c < cells.size(); ++c) {
            std::string cell = cells[c];
            if (c + 1 < cells.size()) cell.resize(widths[c], ' ');
            text += (c == 0 ? "" : "  ") + cell;
        }
        out << text << "\n";
    };
    line(header);
    for (const auto& row : rows) line(row);
}

void ShowLevels(std::ostream& out, const LevelMatrixHolder& holder) {
    out << "level list: " << holder.levels.size() << " level(s)\n";
    std::vector<std::vector<std::string>> rows;
    for (size_t n = 0; n < holder.levels.size(); ++n) {
        std::vector<std::string> row{std::to_string(n)};
        for (const TemplateRef* slot : holder.levels[n].Slots()) row.push_back(SectionName(*slot));
        rows.push_back(std::move(row));
    }
    PrintTable(out, {"level", "0", "1", "2", "3", "4", "5", "6"}, rows);
}

void ShowMatrix(std::ostream& out, const LevelMatrixManager& matrix) {
    out << "level matrix: " << matrix.holders.size() << " row(s)\n";
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < matrix.holders.size(); ++i) {
        std::vector<std::string> row{std::to_string(i)};
        for (const std::shared_ptr<ILevelGeneratorEntry>* cell : matrix.holders[i].Cells())
            row.push_back(*cell ? (*cell)->DisplayName() : "-");
        rows.push_back(std::move(row));
    }
    PrintTable(out,
               {"row", "element0", "element1", "element2", "element3", "element4", "element5", "element6"},
               rows);
}

std::string PairsText(const std::vector<Vector2Int>& pairs) {
    std::string text;
    for (const Vector2Int& p : pairs)
        text += (text.empty() ? "" : ", ") + ("(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
    return text.empty() ? "none" : text;
}

bool ParseWholeNumber(const std::string& text, long long min, long long max, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= min && value <= max;
}

int Matrix(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
    if (w.size() != 2 || !(w[1] == "build" || w[1] == "insert" || w[1] == "show")) {
        err << kUsage;
        return 2;
    }
    const std::string& action = w[1];
    if ((line.seed && action != "build") || ((line.at || line.level) && action != "insert")) {
        err << "sidelane-author: matrix " << action
            << ": --seed belongs to build, --at and --level to insert\n";
        return 2;
    }
    long long seed = 0, at = 0;
    if (line.seed && !ParseWholeNumber(*line.seed, 0, INT64_MAX, seed)) {
        err << "sidelane-author: matrix build: --seed \"" << *line.seed
            << "\" is not a whole number of 0 or more\n";
        return 2;
    }
    if (action == "insert") {
        if (!line.at || !line.level) {
            err << "sidelane-author: matrix insert needs --at N and --level FILE\n";
            return 2;
        }
        if (!ParseWholeNumber(*line.at, INT32_MIN, INT32_MAX, at)) {
            err << "sidelane-author: matrix insert: --at \"" << *line.at << "\" is not a whole number\n";
            return 2;
        }
    }

    if (line.resources) {
        // The named folder only: no extra roots from the environment.
        Resources::SetRoot(*line.resources);
        Resources::SetExtraRoots({});
    }
    Resources::ClearCache();
    LevelAssets::Clear();
    ManagerFile holderFile, matrixFile;
    if (!LocateComponent(line.scene, "LevelMatrixHolder", holderFile)) {
        err << "sidelane-author: " << Resources::FilePath(line.scene).string()
            << ": no object has a LevelMatrixHolder, nor does any template it nests\n";
        return 1;
    }
    bool needMatrix = action != "insert";
    if (needMatrix && !LocateComponent(line.scene, "LevelMatrixManager", matrixFile)) {
        err << "sidelane-author: " << Resources::FilePath(line.scene).string()
            << ": no object has a LevelMatrixManager, nor does any template it nests\n";
        return 1;
    }
    std::filesystem::path file = Resources::FilePath(holderFile.path);

    std::unique_ptr<Settings> memory = Settings::OpenInMemory();
    Settings::SetActive(memory.get());
    struct ActiveSettings {
        ~ActiveSettings() { Settings::SetActive(nullptr); }
    } restore;
    Engine engine;
    GameObject* object = engine.scene().CreateObject("LevelMatrix");
    object->SetDormant(true);  // the data only: no scene start
    auto* holder = object->AddComponent<LevelMatrixHolder>();
    auto* matrix = object->AddComponent<LevelMatrixManager>();
    ReadComponentFields(*holderFile.entry, *holder, "LevelMatrixHolder", file);
    if (needMatrix)
        ReadComponentFields(*matrixFile.entry, *matrix, "LevelMatrixManager",
                            Resources::FilePath(matrixFile.path));

    if (action == "show") {
        ShowLevels(out, *holder);
        out << "\n";
        ShowMatrix(out, *matrix);
        out << "\nrandomLevelIntervals: " << PairsText(holder->randomLevelIntervals) << "\n";
        return 0;
    }

    PlainWriteContext context;
    auto writeLevels = [&](nlohmann::json& entry) {
        if (!entry.contains("fields")) entry["fields"] = nlohmann::json::object();
        nlohmann::json& fields = entry["fields"];
        Codec<std::vector<LevelInFinalList>>::Write(fields["levels"], holder->levels, context);
        Codec<std::optional<LevelInFinalList>>::Write(fields["levelToInsert"], holder->levelToInsert,
                                                      context);
        fields["insertionIndex"] = holder->insertionIndex;
    };

    if (action == "insert") {
        std::filesystem::path levelFile = *line.level;
        std::optional<std::string> text = Files::ReadAll(levelFile);
        if (!text) throw LoadError(levelFile.string() + ": no such file");
        nlohmann::json data;
        try {
            data = nlohmann::json::parse(*text);
        } catch (const nlohmann::json::parse_error& e) {
            throw LoadError(levelFile.string() + ": broken JSON: " + e.what());
        }
        LevelInFinalList level;
        NullReadContext read;
        try {
            Codec<LevelInFinalList>::Read(data, level, read);
        } catch (const FieldError& e) {
            std::string detail = e.what();
            throw LoadError(levelFile.string() + ": " + (detail[0] == '.' ? detail.substr(1) : detail));
        }
        if (level.GetLevel().empty())
            throw LoadError(levelFile.string() +
                            ": names no section (prefabObj0 ... prefabObj6 are all null)");
        holder->levelToInsert = level;
        holder->insertionIndex = static_cast<int>(at);
        holder->InsertLevel();
        writeLevels(*holderFile.entry);
        Files::WriteAtomically(file, holderFile.data.dump(2) + "\n");
        std::string sections;
        for (const TemplateRef& section : level.GetLevel())
            sections += (sections.empty() ? "" : ", ") + SectionName(section);
        out << "inserted level " << at << " (" << sections << "); the list now has " << holder->levels.size()
            << " levels\n";
        out << "wrote " << file.string() << "\n";
        return 0;
    }

    // build
    if (!line.seed) seed = static_cast<long long>(std::random_device{}() & 0x7fffffff);
    Random::Seed(static_cast<std::uint64_t>(seed));
    size_t before = holder->levels.size();
    LogCapture capture;
    holder->GenerateList();
    int warnings = capture.Count("warning: ");
    for (size_t k = 0; k < holder->randomLevelIntervals.size(); ++k) {
        const Vector2Int& p = holder->randomLevelIntervals[k];
        if (p.x < 0 || p.x > p.y || static_cast<size_t>(p.y) >= holder->levels.size())
            throw LoadError(file.string() + ": LevelMatrixHolder.randomLevelIntervals[" + std::to_string(k) +
                            "] = (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                            ") does not lie within the new list of " + std::to_string(holder->levels.size()) +
                            " levels; nothing was written");
    }

    std::vector<std::filesystem::path> assets = LevelAssets::SaveChanged();
    // Only the list is written into the scene data; the matrix rows stay as authored.
    writeLevels(*holderFile.entry);
    Files::WriteAtomically(file, holderFile.data.dump(2) + "\n");
    out << "seed " << seed << "\n";
    out << "kept " << holder->keptLevels() << " of " << before << " levels ("
        << (holder->shouldRecreate ? "levelsToKeep " + PairsText(holder->levelsToKeep)
                                   : std::string("shouldRecreate off: all"))
        << "), added " << holder->levels.size() - static_cast<size_t>(holder->keptLevels())
        << " from the matrix, dropped " << holder->droppedRows()
        << " row(s) whose first cell gave no section";
    if (warnings > 0) out << ", " << warnings << " cell(s) gave nothing (see the warnings)";
    out << "; the list now has " << holder->levels.size() << " levels\n";
    for (const std::filesystem::path& asset : assets) out << "wrote " << asset.string() << "\n";
    out << "wrote " << file.string() << "\n";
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
        if (command == "matrix") return Matrix(line, out, err);
        err << "sidelane-author: unknown command \"" << command << "\"\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "sidelane-author: " << e.what() << "\n";
        return 1;
    }
}
