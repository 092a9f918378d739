#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "level/LevelPrefabContainer.h"
#include "platform/core/Fields.h"

// A matrix cell's content: a data asset that yields one section template for a level index.
// Units, modules and patterns are the kinds; each is one shared live object per asset path.
class ILevelGeneratorEntry {
public:
    virtual ~ILevelGeneratorEntry() = default;

    virtual std::optional<LevelPrefabContainer> GetPrefab(int levelIndex);
    virtual glm::vec4 GetColor() const { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    virtual void ClearIndex() {}

    // The asset's authored fields (without "type"), for the loader.
    virtual void Fields(FieldVisitor&) {}
    // The fields that a level-list build changes and writes back into the asset file.
    virtual nlohmann::json DrawState() const { return nlohmann::json::object(); }
    virtual const char* kindName() const = 0;

    // The resource path it was loaded from ("Matrix/Units/Logs"); empty for one made in code.
    std::string assetPath;
    // A short name for tables and messages: the file name, or the kind for one made in code.
    std::string DisplayName() const;
};
