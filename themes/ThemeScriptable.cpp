/*
 * Reads, edits and writes colour palettes stored as JSON. A theme's palette field goes through the
 * ThemeScriptableRef codec to Load, which parses the file with FromJson and shares the result
 * through a cache keyed by file. The authoring operations work on the same object: they derive
 * colours from the gradient or the pending list and put most of them into newGroupColors, and
 * WriteInto merges the fields back into the asset's JSON.
 */
#include "themes/ThemeScriptable.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/resources/Resources.h"

namespace {
constexpr const char* kKind = "ThemeScriptable";

std::map<std::string, ThemeScriptableRef>& Cache() {
    // Created on first use, so loading a palette does not depend on the order in which static
    // objects are initialised.
    static std::map<std::string, ThemeScriptableRef> cache;
    return cache;
}

std::string RoleNames() {
    std::string names;
    for (const std::string& name : EnumNames<GroupType>::Get()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

// Nothing in a palette refers to scene objects.
class NoObjectsWriteContext : public FieldWriteContext {
public:
    nlohmann::json ObjectRef(GameObject*) override { return nullptr; }
};
}  // namespace

void Codec<std::map<GroupType, glm::vec4>>::Read(const nlohmann::json& j, std::map<GroupType, glm::vec4>& v,
                                                 FieldReadContext&) {
    if (j.is_null()) {
        v.clear();
        return;
    }
    if (!j.is_object()) ThrowFieldError("an object of colours by role {\"Ground\": \"#RRGGBB\", ...}", j);
    // Filled on the side and moved into v at the end, so an unknown role or a bad colour throws
    // with v unchanged.
    std::map<GroupType, glm::vec4> read;
    const std::vector<std::string> names = EnumNames<GroupType>::Get();
    for (const auto& [key, value] : j.items()) {
        auto name = std::find(names.begin(), names.end(), key);
        if (name == names.end()) throw FieldError("." + key + ": no such role (roles: " + RoleNames() + ")");
        try {
            // The position in the name list serves as the enum value: the third name becomes value
            // 2. The list therefore has to follow the order of the enum.
            read[static_cast<GroupType>(name - names.begin())] = ReadColor(value);
        } catch (const FieldError& e) {
            // Puts the role in front of the message, so a bad colour for Ground is reported as
            // ".Ground: ...".
            throw FieldError("." + key + ": " + e.what());
        }
    }
    v = std::move(read);
}

void Codec<std::map<GroupType, glm::vec4>>::Write(nlohmann::json& j, const std::map<GroupType, glm::vec4>& v,
                                                  FieldWriteContext&) {
    j = nlohmann::json::object();
    const std::vector<std::string> names = EnumNames<GroupType>::Get();
    // Colours go out as arrays of four numbers, so one authored as "#RRGGBB" comes back in array
    // form after a rewrite.
    for (const auto& [role, colour] : v)
        j[names.at(static_cast<size_t>(role))] =
            nlohmann::json::array({colour.x, colour.y, colour.z, colour.w});
}

void ThemeScriptable::AddFromList() {
    // Entries apply in list order: they replace a colour the palette already has, and the last of
    // two entries for one role wins. Clearing the list keeps a second call from applying them
    // again.
    for (const ColorWithPalette& entry : colorsToAddGroupColors)
        newGroupColors[entry.groupType] = entry.color;
    colorsToAddGroupColors.clear();
}

void ThemeScriptable::OnFogPercentageChanged() {
    // The percentage runs from 0 to 100 and the gradient position from 0 to 1, so 50 samples the
    // middle. This colour stays in fogColor and gets no palette entry, unlike the height fog
    // below.
    fogColor = skyBoxGradient.Evaluate(fogColorPercentageOnGradient / 100.0f);
}

void ThemeScriptable::OnHeightFogPercentageChanged() {
    groundHeightFogColor = skyBoxGradient.Evaluate(groundHeightFogColorPercentageOnGradient / 100.0f);
    newGroupColors[GroupType::GroundHeightFog] = groundHeightFogColor;
}

void ThemeScriptable::OnGradientColorsChanged() {
    zeroKey.color = gradientZeroColor;
    oneKey.color = gradientOneColor;
    // The keys have to be in place before the three calls below, since each of them samples
    // skyBoxGradient; run earlier, they would store colours of the old gradient.
    skyBoxGradient.SetKeys({zeroKey, oneKey}, {alphaZero, alphaOne});
    OnFogPercentageChanged();
    OnHeightFogPercentageChanged();
    AddGradientVariables();
}

void ThemeScriptable::AddGradientVariables() {
    // Overwrites both sky entries, including colours set by hand or through AddFromList.
    newGroupColors[GroupType::SkyBoxLow] = skyBoxGradient.Evaluate(0.0f);
    newGroupColors[GroupType::SkyBoxHigh] = skyBoxGradient.Evaluate(1.0f);
}

void ThemeScriptable::SetFogColor() {
    // Kept for the designers' habit; the fog colour is picked by OnFogPercentageChanged.
}

void ThemeScriptable::Fields(FieldVisitor& visit) {
    visit("newGroupColors", newGroupColors);
    visit("colorsToAddGroupColors", colorsToAddGroupColors);
    visit("skyBoxGradient", skyBoxGradient);
    visit("gradientZeroColor", gradientZeroColor);
    visit("gradientOneColor", gradientOneColor);
    visit("fogColor", fogColor);
    visit("fogColorPercentageOnGradient", fogColorPercentageOnGradient);
    visit("groundHeightFogColor", groundHeightFogColor);
    visit("groundHeightFogColorPercentageOnGradient", groundHeightFogColorPercentageOnGradient);
    visit("zeroKey", zeroKey);
    visit("oneKey", oneKey);
    visit("alphaZero", alphaZero);
    visit("alphaOne", alphaOne);
}

ThemeScriptable ThemeScriptable::FromJson(const nlohmann::json& data, const std::string& file) {
    if (!data.is_object())
        throw LoadError(file + ": expected a palette {\"type\": \"ThemeScriptable\", ...}");
    auto type = data.find("type");
    if (type == data.end() || *type != kKind)
        throw LoadError(file + ": type: expected \"ThemeScriptable\" (a theme's colour palette)");
    // Works on a copy because the caller's data is const. Both erased keys belong to the asset and
    // are not among the names that Fields visits.
    nlohmann::json fields = data;
    fields.erase("type");
    fields.erase("comment");  // the designer's note, kept as written
    ThemeScriptable palette;
    NullReadContext context;
    try {
        ReadRecordFields(
            fields, context, [&](FieldVisitor& v) { palette.Fields(v); }, kKind);
    } catch (const FieldError& e) {
        std::string detail = e.what();
        // A detail that starts with a dot is a field path and joins directly, as in
        // "ThemeScriptable.newGroupColors"; other text is set off with a colon.
        throw LoadError(file + ": " + kKind + (detail.empty() || detail[0] == '.' ? "" : ": ") + detail);
    }
    return palette;
}

void ThemeScriptable::WriteInto(nlohmann::json& data) {
    nlohmann::json fields;
    NoObjectsWriteContext context;
    WriteRecordFields(fields, context, [this](FieldVisitor& v) { Fields(v); });
    data["type"] = kKind;
    // Assigns key by key instead of replacing data, which is how the designer's comment survives a
    // save.
    for (auto it = fields.begin(); it != fields.end(); ++it) data[it.key()] = it.value();
}

ThemeScriptableRef ThemeScriptable::Load(const std::string& path) {
    // By file, so that a test pointing the loader at another folder gets that folder's palette.
    const std::string file = Resources::FilePath(path).string();
    // A cached palette is the same object for every holder, so a change made through one reference
    // shows in all of them.
    if (auto it = Cache().find(file); it != Cache().end()) return it->second;
    auto palette = std::make_shared<ThemeScriptable>(FromJson(Resources::LoadJson(path), file));
    palette->assetPath = path;
    // Reached only when parsing succeeded; after a LoadError nothing is cached and the next Load
    // reads the file again.
    Cache()[file] = palette;
    return palette;
}

void ThemeScriptable::ClearCache() {
    // Palettes still referenced elsewhere live on through their shared pointers, but a later Load
    // builds a separate object.
    Cache().clear();
}

void Codec<ThemeScriptableRef>::Read(const nlohmann::json& j, ThemeScriptableRef& v, FieldReadContext&) {
    // Reset first, so null input and a failed load both leave the field empty and not on its
    // former palette.
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ThrowFieldError("a palette path (\"Themes/Meadow1\") or null", j);
    try {
        v = ThemeScriptable::Load(j.get<std::string>());
    } catch (const LoadError& e) {
        // Turned into a FieldError, the type that FromJson and the colour codec above catch to add
        // their own context.
        throw FieldError(e.what());
    }
}

void Codec<ThemeScriptableRef>::Write(nlohmann::json& j, const ThemeScriptableRef& v, FieldWriteContext&) {
    // A palette made in code has no path to refer to and is written as null, so its colours are
    // not saved through this field.
    if (v && !v->assetPath.empty())
        j = v->assetPath;
    else
        j = nullptr;
}
