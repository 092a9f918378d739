/*
 * Builds materials from JSON, shares loaded ones through a cache and converts material fields to
 * and from resource paths. Load resolves the path to a file, returns the cached object if there is
 * one, and otherwise parses the JSON with FromJson and remembers the result. Named values live in
 * one map per kind, which the getters and setters search by string_view. Parsing errors start as
 * FieldError and leave FromJson as LoadError with the file and field in front; the codec turns
 * them back into FieldError for the object that refers to the material.
 */
#include "platform/render/Material.h"

#include <cctype>
#include <map>

#include "platform/render/Shaders.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

namespace {
// Keyed by resolved file path. Being a local static, the map is built on first use, so it is ready
// even if another static object loads a material during start-up.
std::map<std::string, MaterialRef>& Cache() {
    static std::map<std::string, MaterialRef> cache;
    return cache;
}

// Gives 0 to 15, or -1 for a character that is no hex digit. The unsigned char cast matters
// because tolower is undefined for negative values.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Known(const char* kind) {
    std::string names;
    for (const ShaderInfo& info : Shaders::All())
        names += (names.empty() ? "" : ", ") + std::string(info.name);
    return std::string(kind) + names;
}
}  // namespace

glm::vec4 ReadColor(const nlohmann::json& j) {
    const char* expected = "a colour \"#RRGGBB\", \"#RRGGBBAA\" or a list of 3 or 4 numbers from 0 to 1";
    if (j.is_string()) {
        std::string text = j.get<std::string>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            // Alpha starts at 1, so "#RRGGBB" and three-number lists come out opaque. In "#7BC47F"
            // the first pair is 7 and 11, giving 123, and 123 / 255 is about 0.48 for red.
            glm::vec4 colour(1.0f);
            bool ok = true;
            for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
                int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
                // A bad digit just clears the flag; the value stored for it is discarded, since
                // control then falls through to the error below.
                if (hi < 0 || lo < 0) ok = false;
                colour[static_cast<int>(i)] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return colour;
        }
        ThrowFieldError(expected, j);
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ThrowFieldError(expected, j);
    glm::vec4 colour(1.0f);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ThrowFieldError(expected, j);
        colour[static_cast<int>(i)] = j[i].get<float>();
    }
    return colour;
}

Material::Material(std::string shader) : shader_(std::move(shader)) {
    // White by default, so a material whose file names no "_Color" does not read as the
    // transparent black of a missing colour.
    colors_["_Color"] = glm::vec4(1.0f);
}

Material Material::FromJson(const nlohmann::json& json, const std::string& where) {
    if (!json.is_object())
        throw LoadError(where + ": expected a material {\"shader\": ..., \"colors\": {...}}");
    Material m;
    for (const auto& [key, value] : json.items()) {
        // Narrowed to the entry being read inside the loops below, so the catch at the end can
        // name "colors._Color" and not merely "colors".
        std::string field = where + ": " + key;
        try {
            if (key == "shader") {
                if (!value.is_string()) ThrowFieldError("a shader name", value);
                // The name is checked while loading, so a misspelt shader fails here with the list
                // of known ones. SetShader makes no such check.
                if (!Shaders::Find(value.get<std::string>()))
                    throw FieldError("no shader \"" + value.get<std::string>() + "\" (" + Known("known: ") +
                                     ")");
                m.shader_ = value.get<std::string>();
            } else if (key == "colors") {
                if (!value.is_object()) ThrowFieldError("an object of named colours", value);
                for (const auto& [name, colour] : value.items()) {
                    field = where + ": colors." + name;
                    m.colors_[name] = ReadColor(colour);
                }
            } else if (key == "floats") {
                if (!value.is_object()) ThrowFieldError("an object of named numbers", value);
                for (const auto& [name, number] : value.items()) {
                    field = where + ": floats." + name;
                    if (!number.is_number()) ThrowFieldError("a number", number);
                    m.floats_[name] = number.get<float>();
                }
            } else if (key == "vectors") {
                if (!value.is_object()) ThrowFieldError("an object of named vectors", value);
                for (const auto& [name, vector] : value.items()) {
                    field = where + ": vectors." + name;
                    if (!vector.is_array() || vector.empty() || vector.size() > 4)
                        ThrowFieldError("a list of 1 to 4 numbers", vector);
                    // Components left out stay 0: [2, 3] is stored as (2, 3, 0, 0).
                    glm::vec4 v(0.0f);
                    for (size_t i = 0; i < vector.size(); ++i) {
                        if (!vector[i].is_number()) ThrowFieldError("a list of 1 to 4 numbers", vector);
                        v[static_cast<int>(i)] = vector[i].get<float>();
                    }
                    m.vectors_[name] = v;
                }
            } else if (key == "textures") {
                if (!value.is_object()) ThrowFieldError("an object of named texture paths", value);
                for (const auto& [name, path] : value.items()) {
                    field = where + ": textures." + name;
                    if (!path.is_string()) ThrowFieldError("a texture path", path);
                    try {
                        m.textures_[name] = Texture2D::Load(path.get<std::string>());
                    } catch (const LoadError& e) {
                        // Converted so that the outer catch puts the material's file and the
                        // texture's name in front of the texture's own error.
                        throw FieldError(e.what());
                    }
                }
            } else if (key == "blend") {
                // A value that is not a string compares unequal to both words and ends in the same
                // error.
                if (value == "opaque")
                    m.blend = BlendMode::Opaque;
                else if (value == "alpha")
                    m.blend = BlendMode::Alpha;
                else
                    ThrowFieldError("\"opaque\" or \"alpha\"", value);
            } else if (key == "renderQueue") {
                if (!value.is_number_integer()) ThrowFieldError("a whole number", value);
                m.renderQueue = value.get<int>();
            } else {
                // Unknown keys are refused, so a misspelt field is reported instead of silently
                // ignored.
                throw FieldError(
                    "not a material field (shader, colors, floats, vectors, textures, blend, renderQueue)");
            }
        } catch (const FieldError& e) {
            throw LoadError(field + ": " + e.what());
        }
    }
    return m;
}

std::shared_ptr<Material> Material::Load(const std::string& path) {
    // The resolved file is the key, so the same resource path under a different root gets its own
    // entry.
    std::string file = Resources::FilePath(path).string();
    auto& cache = Cache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    // FromJson throws before anything is stored, so a failed load leaves no cache entry and the
    // next call tries the file again. It also leaves path_ empty, which is why the path is set
    // here.
    auto material = std::make_shared<Material>(FromJson(Resources::LoadJson(path), file));
    material->path_ = path;
    cache[file] = material;
    return material;
}

void Material::ClearCache() {
    // Renderers still holding a material keep it alive through their shared_ptr. A later Load
    // makes a separate object, so colour changes on the new one do not reach them.
    Cache().clear();
}

bool Material::HasColor(std::string_view name) const {
    return colors_.find(name) != colors_.end();
}

glm::vec4 Material::GetColor(std::string_view name) const {
    // The maps compare with std::less<>, which lets a string_view be looked up without building a
    // std::string.
    auto it = colors_.find(name);
    return it == colors_.end() ? glm::vec4(0.0f) : it->second;
}

void Material::SetColor(std::string_view name, const glm::vec4& colour) {
    // An existing entry is overwritten in place; a std::string key is built just for a new name.
    // The other setters work the same way.
    if (auto it = colors_.find(name); it != colors_.end())
        it->second = colour;
    else
        colors_.emplace(std::string(name), colour);
}

bool Material::HasFloat(std::string_view name) const {
    return floats_.find(name) != floats_.end();
}

float Material::GetFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
    if (auto it = floats_.find(name); it != floats_.end())
        it->second = value;
    else
        floats_.emplace(std::string(name), value);
}

bool Material::HasVector(std::string_view name) const {
    return vectors_.find(name) != vectors_.end();
}

glm::vec4 Material::GetVector(std::string_view name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? glm::vec4(0.0f) : it->second;
}

void Material::SetVector(std::string_view name, const glm::vec4& value) {
    if (auto it = vectors_.find(name); it != vectors_.end())
        it->second = value;
    else
        vectors_.emplace(std::string(name), value);
}

std::shared_ptr<const Texture> Material::GetTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    if (auto it = textures_.find(name); it != textures_.end())
        it->second = std::move(texture);
    else
        textures_.emplace(std::string(name), std::move(texture));
}

void Codec<MaterialRef>::Read(const nlohmann::json& j, MaterialRef& v, FieldReadContext&) {
    // Null and an empty string both mean no material, so neither reaches Load.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) ThrowFieldError("a material path", j);
    try {
        v = Material::Load(j.get<std::string>());
    } catch (const LoadError& e) {
        throw FieldError(e.what());
    }
}

void Codec<MaterialRef>::Copy(MaterialRef& copy, const MaterialRef& original, FieldCopyContext& context) {
    // A material made at run time has no path and is not written, so the copy has none.
    if (!original || original->path().empty()) {
        copy = nullptr;
        return;
    }
    // The copy refers to the asset by path; the callback supplies the loading, with a LoadError
    // turned into the error type that field code reports.
    copy = context.SameAsset<Material>(original, [&original] {
        try {
            return Material::Load(original->path());
        } catch (const LoadError& e) {
            throw FieldError(e.what());
        }
    });
}

void Codec<MaterialRef>::Write(nlohmann::json& j, const MaterialRef& v, FieldWriteContext&) {
    // The path alone is written. Values changed on the material at run time are not saved with the
    // field.
    if (v && !v->path().empty())
        j = v->path();
    else
        j = nullptr;
}
