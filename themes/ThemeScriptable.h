#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GroupType.h"
#include "themes/ColorGradient.h"
#include "themes/ColorWithPalette.h"

// A palette's colours by role, authored as {"Ground": "#7BC47F", "Decor": [0.2, 0.6, 0.3, 1]}.
template <>
struct Codec<std::map<GroupType, glm::vec4>> {
    static std::string Name() { return "palette"; }
    static void Read(const nlohmann::json& j, std::map<GroupType, glm::vec4>& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const std::map<GroupType, glm::vec4>& v, FieldWriteContext& context);
};

// One colour palette of a theme, a data asset under Resources (Resources/Themes/Meadow1.json):
//   {"type": "ThemeScriptable", "comment": "a note", "newGroupColors": {"Ground": "#E9C98F", ...}, ...}
// The game reads newGroupColors only; the other fields are the designer's working values, which
// the authoring operations turn into palette entries (sidelane-author theme).
class ThemeScriptable {
public:
    std::map<GroupType, glm::vec4> newGroupColors;
    std::vector<ColorWithPalette> colorsToAddGroupColors;
    ColorGradient skyBoxGradient;
    glm::vec4 gradientZeroColor{0.0f};
    glm::vec4 gradientOneColor{0.0f};
    glm::vec4 fogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float fogColorPercentageOnGradient = 50.0f;
    glm::vec4 groundHeightFogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float groundHeightFogColorPercentageOnGradient = 50.0f;
    GradientColorKey zeroKey{glm::vec4(1.0f), 0.0f};
    GradientColorKey oneKey{glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f};
    GradientAlphaKey alphaZero{1.0f, 0.0f};
    GradientAlphaKey alphaOne{1.0f, 1.0f};

    // The resource path it was loaded from; empty for one made in code.
    std::string assetPath;

    // Authoring operations: they define what the stored entries mean.
    void AddFromList();
    void OnFogPercentageChanged();
    void OnHeightFogPercentageChanged();
    void OnGradientColorsChanged();
    void AddGradientVariables();
    void SetFogColor();

    void Fields(FieldVisitor& visit);

    // The shared palette of a resource path, read once; throws LoadError naming the file and
    // the field.
    static std::shared_ptr<ThemeScriptable> Load(const std::string& path);
    static void ClearCache();
    // Reads an asset's data; `file` names it in errors (LoadError).
    static ThemeScriptable FromJson(const nlohmann::json& data, const std::string& file);
    // Writes every field into the asset's data, keeping the keys it does not know.
    void WriteInto(nlohmann::json& data);
};

using ThemeScriptableRef = std::shared_ptr<ThemeScriptable>;

// A palette field is authored as the asset's resource path, or null.
template <>
struct Codec<ThemeScriptableRef> {
    static std::string Name() { return "palette asset"; }
    static void Read(const nlohmann::json& j, ThemeScriptableRef& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const ThemeScriptableRef& v, FieldWriteContext& context);
};
