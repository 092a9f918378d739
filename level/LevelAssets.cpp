/*
 * Loads level assets through a cache keyed by path and writes changed draw state back to their
 * files. Load calls LoadNew, and a field that names another asset leads back into Load, so one
 * call can bring in a whole group. The outermost call checks that group, or removes all of it on
 * failure. The draw state saved at load time is what Changed and SaveChanged compare against.
 */
#include "level/LevelAssets.h"

#include <map>

#include "level/LevelModule.h"
#include "level/LevelUnit.h"
#include "level/PatternType.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"

namespace {
struct LoadedAsset {
    std::shared_ptr<ILevelGeneratorEntry> entry;
    // Stays null until the asset's fields have been read.
    nlohmann::json savedState;  // the draw state as its file holds it
};

std::map<std::string, LoadedAsset>& Cache() {
    static std::map<std::string, LoadedAsset> cache;
    return cache;
}

// Loads nest (a unit loads its module, which names the unit again); the outermost load undoes
// everything it added when any of them fails.
struct LoadFrame {
    int depth = 0;
    // Paths cached since the outermost load began, nested ones included.
    std::vector<std::string> added;
};
LoadFrame& Frame() {
    static LoadFrame frame;
    return frame;
}

// The kinds RegisterLevelTypes files under ILevelGeneratorEntry, for messages.
std::string AcceptedKinds() {
    std::string list;
    for (const std::string& kind : TypeRegistry::Get().KindNames<ILevelGeneratorEntry>())
        list += (list.empty() ? "" : ", ") + kind;
    return list.empty() ? "none is registered" : list;
}

void Check(const ILevelGeneratorEntry& entry, const std::string& file) {
    // The unit holds its module weakly, so an expired pointer covers both a null field and a
    // module that is gone.
    if (const auto* unit = dynamic_cast<const LevelUnit*>(&entry); unit && unit->levelModule.expired())
        throw LoadError(
            file + ": LevelUnit.levelModule: must name the unit's module (its colour goes on the matrix)");
    if (const auto* module = dynamic_cast<const LevelModule*>(&entry); module && !module->levelUnit)
        throw LoadError(file + ": LevelModule.levelUnit: must name the unit the module wraps");
    // The maximum itself is allowed.
    if (const auto* module = dynamic_cast<const LevelModule*>(&entry);
        module && module->multiplier > LevelModule::kMaxMultiplier)
        throw LoadError(file + ": LevelModule.multiplier: " + std::to_string(module->multiplier) +
                        " is more than " + std::to_string(LevelModule::kMaxMultiplier));
    if (const auto* pattern = dynamic_cast<const PatternType*>(&entry))
        for (size_t i = 0; i < pattern->levelModules.size(); ++i)
            if (!pattern->levelModules[i])
                throw LoadError(file + ": PatternType.levelModules[" + std::to_string(i) +
                                "]: must name a module");
}

std::shared_ptr<ILevelGeneratorEntry> LoadNew(const std::string& path) {
    std::string file = Resources::FilePath(path).string();
    nlohmann::json data = Resources::LoadJson(path);
    if (!data.is_object()) throw LoadError(file + ": expected a level asset {\"type\": ..., ...}");
    auto type = data.find("type");
    if (type == data.end() || !type->is_string())
        throw LoadError(file + ": type: expected a level asset kind (" + AcceptedKinds() + ")");
    std::string kind = type->get<std::string>();
    std::shared_ptr<ILevelGeneratorEntry> entry = TypeRegistry::Get().CreateKind<ILevelGeneratorEntry>(kind);
    if (!entry)
        throw LoadError(file + ": type: \"" + kind + "\" is not a level asset kind (" + AcceptedKinds() +
                        ")");
    entry->assetPath = path;
    // Cached before its fields are read, so that an asset naming this one gets this object.
    Cache()[path] = {entry, nlohmann::json()};
    // Noted before the fields are read, so that a failure while reading them also removes this
    // entry.
    Frame().added.push_back(path);

    // The kind has been used already and is not among the fields the entry declares.
    data.erase("type");
    NullReadContext context;
    try {
        ReadRecordFields(
            data, context, [&](FieldVisitor& v) { entry->Fields(v); }, kind.c_str());
    } catch (const FieldError& e) {
        std::string detail = e.what();
        // A detail that starts with a dot is a field path and joins the kind directly, as in
        // "LevelModule.multiplier"; other text gets a colon first.
        throw LoadError(file + ": " + kind + (detail.empty() || detail[0] == '.' ? "" : ": ") + detail);
    }
    // Taken from the object after reading, not from the raw JSON, so a freshly loaded asset does
    // not count as changed.
    Cache()[path].savedState = entry->DrawState();
    return entry;
}
}  // namespace

std::shared_ptr<ILevelGeneratorEntry> LevelAssets::Load(const std::string& path) {
    // During a nested load this may return an object whose fields are still being read; that is
    // what ends a cycle.
    if (auto it = Cache().find(path); it != Cache().end()) return it->second.entry;
    LoadFrame& frame = Frame();
    // Say unit A names module M, which names A. A loads at depth 0, M at depth 1, and M's
    // reference finds A in the cache. M returns unchecked, then A's call checks both.
    bool outermost = frame.depth == 0;
    ++frame.depth;
    try {
        std::shared_ptr<ILevelGeneratorEntry> entry = LoadNew(path);
        // Checked once the whole group is read: a unit's module may still be loading above it.
        if (outermost)
            for (const std::string& added : frame.added)
                Check(*Cache().at(added).entry, Resources::FilePath(added).string());
        --frame.depth;
        if (outermost) frame.added.clear();
        return entry;
    } catch (...) {
        // A nested failure only lowers the depth and passes on, as objects of the group may
        // already refer to each other. The outermost call then removes the group and empties the
        // list, so a later load starts clean and reads the files again.
        --frame.depth;
        if (outermost) {
            for (const std::string& added : frame.added) Cache().erase(added);
            frame.added.clear();
        }
        throw;
    }
}

std::vector<std::string> LevelAssets::Changed() {
    std::vector<std::string> changed;
    for (const auto& [path, asset] : Cache())
        if (asset.entry->DrawState() != asset.savedState) changed.push_back(path);
    return changed;
}

std::string LevelAssets::FileWithDrawState(const std::string& path) {
    nlohmann::json data = Resources::LoadJson(path);
    // For a loaded asset this is the live object, so its current state is laid over the file as it
    // is on disk now.
    nlohmann::json state = Load(path)->DrawState();
    for (auto it = state.begin(); it != state.end(); ++it) data[it.key()] = it.value();
    return data.dump(2) + "\n";
}

std::vector<std::filesystem::path> LevelAssets::SaveChanged() {
    std::vector<std::filesystem::path> written;
    // Changed returns its own list of paths, so the cache is not being iterated while Load runs
    // inside the loop.
    for (const std::string& path : Changed()) {
        std::filesystem::path file = Resources::FilePath(path);
        Files::WriteAtomically(file, FileWithDrawState(path));
        LoadedAsset& asset = Cache().at(path);
        // Updated only after the write: if that throws, this asset still counts as changed, while
        // those written before it do not.
        asset.savedState = asset.entry->DrawState();
        written.push_back(file);
    }
    return written;
}

// Must not run during a load, because the outermost Load still looks up its group in the cache.
void LevelAssets::Clear() {
    // Objects still held elsewhere live on; a unit whose module nobody else holds loses it.
    Cache().clear();
}
