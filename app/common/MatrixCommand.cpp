/*
 * Shows a scene's level list and matrix, inserts one level into the list, or builds the list anew
 * from the matrix. Matrix() checks the options, finds the JSON entries of the two components and
 * reads them into live components on a dormant object; the chosen action then works on those.
 * Insert and build change the live holder first, check the records, and only then copy the list
 * back into the JSON and write it, so a refused record leaves the files as they were. Build also
 * stores the draw state of the assets it drew from, in the same batch as the list.
 */
#include <cstdint>
#include <cstdlib>
#include <random>

#include "app/common/AuthorCommand.h"
#include "level/LevelAssets.h"
#include "level/LevelMatrixHolder.h"
#include "level/LevelMatrixManager.h"
#include "level/TrackSection.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/FileBatch.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"

namespace author {
namespace {
// Writes component fields for a file: the level data holds asset paths, never object references.
class PlainWriteContext : public FieldWriteContext {
public:
    // Should a field hold an object reference after all, it is written as null.
    nlohmann::json ObjectRef(GameObject*) override { return nullptr; }
};

// Reads a component's authored fields from its entry; an error names the file and the field.
void ReadComponentFields(const nlohmann::json& entry, Component& component, const std::string& type,
                         const std::filesystem::path& file) {
    // An entry without fields is valid: the component keeps its defaults.
    if (!entry.contains("fields")) return;
    NullReadContext context;
    try {
        ReadRecordFields(
            entry["fields"], context, [&](FieldVisitor& v) { component.Fields(v); }, type.c_str());
    } catch (const FieldError& e) {
        std::string detail = e.what();
        // A detail that starts with a dot is a path below the component and is joined directly, as
        // in "LevelMatrixHolder.levels[2]"; any other text gets ": " in front, and an empty one
        // adds nothing.
        throw LoadError(file.string() + ": " + type + (detail.empty() || detail[0] == '.' ? "" : ": ") +
                        detail);
    }
}

// Takes the part after the last slash, so a path "A/B/C" shows as "C"; a path without a slash is
// shown whole and an empty slot as "-".
std::string SectionName(const TemplateRef& section) {
    if (!section) return "-";
    size_t slash = section->path.rfind('/');
    return slash == std::string::npos ? section->path : section->path.substr(slash + 1);
}

void ShowLevels(std::ostream& out, const LevelMatrixHolder& holder) {
    out << "level list: " << holder.levels.size() << " level(s)\n";
    std::vector<std::vector<std::string>> rows;
    // Levels are numbered from 0, the same numbering that error messages use for levels[n].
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

// Two pairs come out as "(3, 7), (9, 12)", and an empty list as "none".
std::string PairsText(const std::vector<Vector2Int>& pairs) {
    std::string text;
    for (const Vector2Int& p : pairs)
        text += (text.empty() ? "" : ", ") + ("(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
    return text.empty() ? "none" : text;
}

// The whole text must be used up: "12x" leaves end on the x and is refused. Empty text needs its
// own test, because there end already stands on the terminator. Both limits are inclusive, and
// value is overwritten even when the result is false, so callers must not use it then.
bool ParseWholeNumber(const std::string& text, long long min, long long max, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= min && value <= max;
}

// The holder's own warning for a cell that yields nothing. A pattern with no eligible module
// warns as well before the holder does, so only this line is counted: one per cell.
const char* const kEmptyCellWarning = "yielded nothing; its slot stays empty";

// The level matrix of a scene as one command reads it: the file entries it came from and the
// live components, on a dormant object (no scene start).
struct MatrixScene {
    // Each entry points into the data of its own ManagerFile. WithLevels relies on this: it edits
    // through the entry and dumps the data.
    ManagerFile holderFile, matrixFile;
    std::filesystem::path file;  // the file that holds the LevelMatrixHolder
    // Neither pointer owns its component. Both are set in Matrix() from its local engine, so a
    // MatrixScene must not be used after that engine is gone.
    LevelMatrixHolder* holder = nullptr;
    LevelMatrixManager* matrix = nullptr;
};

// The list and the insertion fields, written into the holder's entry; the rest of the file stays
// as authored.
std::string WithLevels(MatrixScene& scene) {
    nlohmann::json& entry = *scene.holderFile.entry;
    if (!entry.contains("fields")) entry["fields"] = nlohmann::json::object();
    nlohmann::json& fields = entry["fields"];
    PlainWriteContext context;
    Codec<std::vector<LevelInFinalList>>::Write(fields["levels"], scene.holder->levels, context);
    Codec<std::optional<LevelInFinalList>>::Write(fields["levelToInsert"], scene.holder->levelToInsert,
                                                  context);
    // The insertion fields are written by build as well as by insert, with whatever values the
    // holder has at that point.
    fields["insertionIndex"] = scene.holder->insertionIndex;
    return scene.holderFile.data.dump(2) + "\n";
}

// Refuses a level record that cannot go into the list, with "file: field: problem" (no field
// when the record is the whole file). Insert and build run this one check on every record they
// would write.
void CheckLevelRecord(const LevelInFinalList& record, const std::string& file, const std::string& field) {
    // Gives, for example, "FILE: LevelMatrixHolder.levels[3]: prefabObj2: PROBLEM" for a record in
    // the list, and "FILE: prefabObj2: PROBLEM" for a level file.
    const std::string where = file + ": " + (field.empty() ? "" : field + ": ");
    if (record.GetLevel().empty())
        throw LoadError(where + "names no section (prefabObj0 ... prefabObj6 are all null)");
    std::array<const TemplateRef*, 7> slots = record.Slots();
    for (size_t t = 0; t < slots.size(); ++t) {
        // Single slots may be null as long as the record names some section; the index t still
        // counts them, so the message gives the slot's true number.
        if (!*slots[t]) continue;
        std::string problem = TrackSectionProblem(**slots[t]);
        if (!problem.empty()) throw LoadError(where + "prefabObj" + std::to_string(t) + ": " + problem);
    }
}

// The file's top-level value is the record itself, with no component or fields wrapper around it.
// A missing file, broken JSON and a bad field each become a LoadError naming the file.
LevelInFinalList ReadLevelRecord(const std::filesystem::path& levelFile) {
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
        // Nothing stands before the field here, so the leading dot of a path such as ".prefabObj0"
        // is dropped.
        throw LoadError(levelFile.string() + ": " + (detail[0] == '.' ? detail.substr(1) : detail));
    }
    return level;
}

// Runs one of the holder's designer operations; what it throws is about the holder's fields, so
// the message gets the holder's file in front.
template <class Operation>
void InHolderFile(const MatrixScene& scene, Operation operation) {
    try {
        operation();
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        throw LoadError(scene.file.string() + ": " + e.what());
    }
}

int Insert(MatrixScene& scene, const std::filesystem::path& levelFile, long long at, std::ostream& out) {
    LevelInFinalList level = ReadLevelRecord(levelFile);
    // Checked before the holder is touched, so the error names the level file and not the scene's.
    CheckLevelRecord(level, levelFile.string(), "");
    LevelMatrixHolder& holder = *scene.holder;
    holder.levelToInsert = level;
    // The cast loses nothing, because Matrix() accepted --at only within the 32-bit range.
    holder.insertionIndex = static_cast<int>(at);
    InHolderFile(scene, [&] { holder.InsertLevel(); });
    // Reached only if InsertLevel did not throw; a failed insertion leaves the file unchanged.
    Files::WriteAtomically(scene.file, WithLevels(scene));
    std::string sections;
    for (const TemplateRef& section : level.GetLevel())
        sections += (sections.empty() ? "" : ", ") + SectionName(section);
    out << "inserted level " << at << " (" << sections << "); the list now has " << holder.levels.size()
        << " levels\n";
    out << "wrote " << scene.file.string() << "\n";
    return 0;
}

int Build(MatrixScene& scene, long long seed, std::ostream& out) {
    LevelMatrixHolder& holder = *scene.holder;
    const std::string file = scene.file.string();
    // Seeding has to come before GenerateList, so that its draws start from the seed that is
    // printed at the end.
    Random::Seed(static_cast<std::uint64_t>(seed));
    // Taken now because GenerateList changes the list, and the report needs the old length.
    size_t before = holder.levels.size();
    // Has to be in place before GenerateList, whose warnings are counted afterwards.
    LogCapture capture;
    InHolderFile(scene, [&] { holder.GenerateList(); });
    int emptyCells = capture.Count(kEmptyCellWarning);
    // The intervals are authored by hand, while the list's length is known only after the build.
    // Both ends are inclusive indices, so a pair needs 0 <= x <= y < size: with 10 levels (4, 9)
    // passes and (4, 10) is refused. This runs before the batch is filled, hence "nothing was
    // written".
    for (const auto& [field, intervals] :
         {std::pair{"randomLevelIntervals", &holder.randomLevelIntervals},
          std::pair{"randomBonusLevelIntervals", &holder.randomBonusLevelIntervals}})
        for (size_t k = 0; k < intervals->size(); ++k) {
            const Vector2Int& p = (*intervals)[k];
            if (p.x < 0 || p.x > p.y || static_cast<size_t>(p.y) >= holder.levels.size())
                throw LoadError(file + ": LevelMatrixHolder." + field + "[" + std::to_string(k) + "] = (" +
                                std::to_string(p.x) + ", " + std::to_string(p.y) +
                                ") does not lie within the new list of " +
                                std::to_string(holder.levels.size()) + " levels; nothing was written");
        }
    // Covers the entire new list, kept levels included, so an old record with a bad section also
    // stops the build.
    for (size_t n = 0; n < holder.levels.size(); ++n)
        CheckLevelRecord(holder.levels[n], file, "LevelMatrixHolder.levels[" + std::to_string(n) + "]");

    // The changed assets and the list go to disk together or not at all: a list whose draw state
    // was not stored would make the next build hand out the same templates again.
    FileBatch batch;
    for (const std::string& path : LevelAssets::Changed())
        batch.Add(Resources::FilePath(path), LevelAssets::FileWithDrawState(path));
    // Only the list is written into the scene data; the matrix rows stay as authored.
    batch.Add(scene.file, WithLevels(scene));
    // Until this call the files are only collected, and an exception thrown earlier leaves them
    // alone.
    batch.Commit();

    out << "seed " << seed << "\n";
    // Added is the new length less the kept levels: a new list of 24 with 10 kept reports 14
    // added.
    out << "kept " << holder.keptLevels() << " of " << before << " levels ("
        << (holder.shouldRecreate ? "levelsToKeep " + PairsText(holder.levelsToKeep)
                                  : std::string("shouldRecreate off: all"))
        << "), added " << holder.levels.size() - static_cast<size_t>(holder.keptLevels())
        << " from the matrix, dropped " << holder.droppedRows() << " row(s) whose first cell gave no section";
    if (emptyCells > 0) out << ", " << emptyCells << " cell(s) gave nothing (see the warnings)";
    out << "; the list now has " << holder.levels.size() << " levels\n";
    for (const std::filesystem::path& written : batch.paths()) out << "wrote " << written.string() << "\n";
    return 0;
}

}  // namespace

int Matrix(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
    if (w.size() != 2 || !(w[1] == "build" || w[1] == "insert" || w[1] == "show")) {
        err << kUsage;
        return 2;
    }
    const std::string& action = w[1];
    // An option given to the wrong action is refused rather than ignored, so nobody believes a
    // seed had an effect on insert or show.
    if (((line.seed || line.verbose) && action != "build") ||
        ((line.at || line.level) && action != "insert")) {
        err << "sidelane-author: matrix " << action
            << ": --seed and --verbose belong to build, --at and --level to insert\n";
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
        // Only the form and the 32-bit range are tested here; a negative number such as -1 passes
        // this point.
        if (!ParseWholeNumber(*line.at, INT32_MIN, INT32_MAX, at)) {
            err << "sidelane-author: matrix insert: --at \"" << *line.at << "\" is not a whole number\n";
            return 2;
        }
    }

    UseResourcesOption(line);
    // Both stores outlive a single command, so they are emptied before anything is loaded: build
    // writes every path that LevelAssets reports as changed.
    Resources::ClearCache();
    LevelAssets::Clear();
    MatrixScene scene;
    if (!LocateComponent(line.scene, "LevelMatrixHolder", scene.holderFile)) {
        err << "sidelane-author: " << Resources::FilePath(line.scene).string()
            << ": no object has a LevelMatrixHolder, nor does any template it nests\n";
        return 1;
    }
    // Insert works on the list alone, so it also runs on a scene without a matrix.
    bool needMatrix = action != "insert";
    if (needMatrix && !LocateComponent(line.scene, "LevelMatrixManager", scene.matrixFile)) {
        err << "sidelane-author: " << Resources::FilePath(line.scene).string()
            << ": no object has a LevelMatrixManager, nor does any template it nests\n";
        return 1;
    }
    // The holder may sit in a template nested in the scene, and then that template's file is the
    // one read, named in errors and written.
    scene.file = Resources::FilePath(scene.holderFile.path);

    CommandEngine engine("LevelMatrix");
    scene.holder = engine.object().AddComponent<LevelMatrixHolder>();
    // Added for insert too, but its fields are then left unread and Insert does not use it.
    scene.matrix = engine.object().AddComponent<LevelMatrixManager>();
    ReadComponentFields(*scene.holderFile.entry, *scene.holder, "LevelMatrixHolder", scene.file);
    if (needMatrix)
        ReadComponentFields(*scene.matrixFile.entry, *scene.matrix, "LevelMatrixManager",
                            Resources::FilePath(scene.matrixFile.path));

    if (action == "show") {
        ShowLevels(out, *scene.holder);
        out << "\n";
        ShowMatrix(out, *scene.matrix);
        out << "\nrandomLevelIntervals: " << PairsText(scene.holder->randomLevelIntervals) << "\n";
        out << "randomBonusLevelIntervals: " << PairsText(scene.holder->randomBonusLevelIntervals) << "\n";
        return 0;
    }
    if (action == "insert") return Insert(scene, *line.level, at, out);
    // The mask clears the sign bit, giving 0 to 2147483647. ParseWholeNumber accepts that whole
    // range, so the seed Build prints can be given back with --seed.
    if (!line.seed) seed = static_cast<long long>(std::random_device{}() & 0x7fffffff);
    return Build(scene, seed, out);
}

}  // namespace author
