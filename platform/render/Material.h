#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"

class Texture;

// How a material's colour meets what is already drawn.
enum class BlendMode { Opaque, Alpha };

// A shader by name and the values it reads: named colours ("_Color" and any others), floats,
// vectors and textures. Materials loaded from Resources/Materials are shared assets: every
// renderer that names one draws with the same object, so setting a colour on it (a theme's
// palette) changes all of them in the same frame.
//
// Asset file, e.g. Resources/Materials/Ground.json:
//   {"shader": "Lit", "colors": {"_Color": "#7BC47F", "_SpecColor": [1, 1, 1, 0.2]},
//    "floats": {"_Glossiness": 0.2}, "vectors": {}, "textures": {"_MainTex": "Sprites/Grass.png"},
//    "blend": "opaque"}
// Colours are "#RRGGBB", "#RRGGBBAA" or a list of three or four numbers from 0 to 1.
class Material {
public:
    explicit Material(std::string shader = "Lit");
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    // Shared asset by resource path ("Materials/Ground"); throws LoadError naming the file and
    // the field. The same path gives the same object while the resource root stays.
    static std::shared_ptr<Material> Load(const std::string& path);
    static Material FromJson(const nlohmann::json& json, const std::string& where);
    // Forgets loaded materials, so the next Load reads the files again (tests, a reset of
    // theme colours).
    static void ClearCache();

    // The resource path it was loaded from; empty for a material made in code. A copy made for
    // one renderer keeps the path of its original.
    const std::string& path() const { return path_; }
    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    BlendMode blend = BlendMode::Opaque;
    // Drawing order among transparent materials and between passes of the same kind: lower first.
    int renderQueue = 0;

    bool HasColor(std::string_view name) const;
    // A colour the material does not have reads as (0, 0, 0, 0).
    glm::vec4 GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const glm::vec4& colour);
    // "_Color", the main colour.
    glm::vec4 color() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& colour) { SetColor("_Color", colour); }

    bool HasFloat(std::string_view name) const;
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    void SetFloat(std::string_view name, float value);
    bool HasVector(std::string_view name) const;
    glm::vec4 GetVector(std::string_view name) const;
    void SetVector(std::string_view name, const glm::vec4& value);
    // Null when the material has no texture of that name.
    std::shared_ptr<const Texture> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture);

    const std::map<std::string, glm::vec4, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, glm::vec4, std::less<>>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<const Texture>, std::less<>>& textures() const {
        return textures_;
    }

private:
    std::string path_;
    std::string shader_;
    std::map<std::string, glm::vec4, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, glm::vec4, std::less<>> vectors_;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
};

using MaterialRef = std::shared_ptr<Material>;

// Parses an authored colour: "#RRGGBB", "#RRGGBBAA", or three or four numbers from 0 to 1.
// Throws FieldError.
glm::vec4 ReadColor(const nlohmann::json& value);

// A material field is authored as its resource path ("Materials/Log"), or null.
template <>
struct Codec<MaterialRef> {
    static std::string Name() { return "material"; }
    static void Read(const nlohmann::json& j, MaterialRef& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const MaterialRef& v, FieldWriteContext& context);
    static void Copy(MaterialRef& copy, const MaterialRef& original, FieldCopyContext& context);
};
