#pragma once

#include <concepts>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "level/ILevelGeneratorEntry.h"
#include "platform/core/Fields.h"

// Loads the level generator assets (units, modules, patterns) by resource path and keeps one
// shared live object per path, so a unit used in several cells is one object with one counter.
// An asset file is {"type": "LevelUnit" | "LevelModule" | "PatternType", <fields>}, its kind one
// that RegisterLevelTypes files in the TypeRegistry; references to other assets are their paths,
// and a unit and its module may name each other.
class LevelAssets {
public:
    // Throws LoadError naming the file and the field; a failed load leaves nothing cached.
    static std::shared_ptr<ILevelGeneratorEntry> Load(const std::string& path);
    template <class T>
    static std::shared_ptr<T> LoadAs(const std::string& path);

    // Paths of the loaded assets whose draw state differs from their file.
    static std::vector<std::string> Changed();
    // The asset's file as it would be with the current draw state written in, every other key as
    // authored.
    static std::string FileWithDrawState(const std::string& path);
    // Writes the draw state of each changed asset into its file (atomically), keeping every
    // other key as authored; returns the files written.
    static std::vector<std::filesystem::path> SaveChanged();
    // Forgets every loaded asset (the objects live on while something holds them).
    static void Clear();

    LevelAssets() = delete;
};

template <class T>
std::shared_ptr<T> LevelAssets::LoadAs(const std::string& path) {
    std::shared_ptr<ILevelGeneratorEntry> entry = Load(path);
    auto typed = std::dynamic_pointer_cast<T>(entry);
    if (!typed)
        throw LoadError("\"" + path + "\" is a " + entry->kindName() + ", not a " + DemangledName(typeid(T)));
    return typed;
}

// A field holding a generator asset is authored as the asset's path, or null.
template <class T>
requires std::derived_from<T, ILevelGeneratorEntry>
struct Codec<std::shared_ptr<T>> {
    static std::string Name() { return "asset<" + DemangledName(typeid(T)) + ">"; }
    static void Read(const nlohmann::json& j, std::shared_ptr<T>& v, FieldReadContext&) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) ThrowFieldError("an asset path or null", j);
        try {
            v = LevelAssets::LoadAs<T>(j.get<std::string>());
        } catch (const LoadError& e) {
            throw FieldError(e.what());
        }
    }
    static void Write(nlohmann::json& j, const std::shared_ptr<T>& v, FieldWriteContext&) {
        if (v && !v->assetPath.empty())
            j = v->assetPath;
        else
            j = nullptr;
    }
};

template <class T>
requires std::derived_from<T, ILevelGeneratorEntry>
struct Codec<std::weak_ptr<T>> {
    static std::string Name() { return Codec<std::shared_ptr<T>>::Name(); }
    static void Read(const nlohmann::json& j, std::weak_ptr<T>& v, FieldReadContext& context) {
        std::shared_ptr<T> strong;
        Codec<std::shared_ptr<T>>::Read(j, strong, context);
        v = strong;
    }
    static void Write(nlohmann::json& j, const std::weak_ptr<T>& v, FieldWriteContext& context) {
        Codec<std::shared_ptr<T>>::Write(j, v.lock(), context);
    }
};
