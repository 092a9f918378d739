#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Fields.h"

// An object template (or a scene) as authored: a tree of objects with their components.
struct ObjectTemplate {
    std::string path;            // resource path, e.g. "Levels/Level01"
    std::filesystem::path file;  // the file it came from, for messages
    nlohmann::json data;         // one root object, or {"objects": [...]} for a scene
    bool isScene() const { return data.is_object() && data.contains("objects"); }
};

using TemplateRef = std::shared_ptr<const ObjectTemplate>;

// A template field is authored as its resource path.
template <>
struct Codec<TemplateRef> {
    static std::string Name() { return "template"; }
    static void Read(const nlohmann::json& j, TemplateRef& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const TemplateRef& v, FieldWriteContext& context);
};
