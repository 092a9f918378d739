#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "level/LevelPrefabContainer.h"
#include "platform/resources/ObjectTemplate.h"

// One level of the list: up to seven track sections in track order, each with a matrix colour.
struct LevelInFinalList {
    glm::vec4 color0 = kMatrixGrey;
    TemplateRef prefabObj0;
    glm::vec4 color1 = kMatrixGrey;
    TemplateRef prefabObj1;
    glm::vec4 color2 = kMatrixGrey;
    TemplateRef prefabObj2;
    glm::vec4 color3 = kMatrixGrey;
    TemplateRef prefabObj3;
    glm::vec4 color4 = kMatrixGrey;
    TemplateRef prefabObj4;
    glm::vec4 color5 = kMatrixGrey;
    TemplateRef prefabObj5;
    glm::vec4 color6 = kMatrixGrey;
    TemplateRef prefabObj6;

    // Any index outside 0..6 changes nothing.
    void Set(int tempIndex, const TemplateRef& tempObj, const glm::vec4& tempColor);
    // The filled slots in slot order: an empty slot leaves no gap.
    std::vector<TemplateRef> GetLevel() const;
    bool GetIsColorActive() const;

    // The seven slots in order, for the designer's table.
    std::array<const TemplateRef*, 7> Slots() const;

    void Fields(FieldVisitor& visit) {
        visit("color0", color0);
        visit("prefabObj0", prefabObj0);
        visit("color1", color1);
        visit("prefabObj1", prefabObj1);
        visit("color2", color2);
        visit("prefabObj2", prefabObj2);
        visit("color3", color3);
        visit("prefabObj3", prefabObj3);
        visit("color4", color4);
        visit("prefabObj4", prefabObj4);
        visit("color5", color5);
        visit("prefabObj5", prefabObj5);
        visit("color6", color6);
        visit("prefabObj6", prefabObj6);
    }
};

// A level waiting to be inserted: a record or none (null).
template <>
struct Codec<std::optional<LevelInFinalList>> {
    static std::string Name() { return "level or null"; }
    static void Read(const nlohmann::json& j, std::optional<LevelInFinalList>& v, FieldReadContext& context) {
        v.reset();
        if (j.is_null()) return;
        v.emplace();
        Codec<LevelInFinalList>::Read(j, *v, context);
    }
    static void Write(nlohmann::json& j, const std::optional<LevelInFinalList>& v,
                      FieldWriteContext& context) {
        if (v)
            Codec<LevelInFinalList>::Write(j, *v, context);
        else
            j = nullptr;
    }
};
