#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/tween/AnimationCurve.h"

// The local transform value a track drives. Rotations are keyed as euler degrees, applied z,
// then x, then y like everywhere else in the engine, and interpolated per component.
enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale };

template <>
struct EnumNames<AnimatedProperty> {
    static std::vector<std::string> Get() { return {"localPosition", "localRotation", "localScale"}; }
};

// One animated value of one object, addressed by its path of names below the animated object
// ("Body/ArmL"; "" is the animated object itself). One curve per component.
struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::array<AnimationCurve, 3> curves;

    glm::vec3 Evaluate(float time) const;
};

class AnimationClip;
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

// A clip field: the resource path of a clip file ("Animations/Run"), an inline clip, or null.
template <>
struct Codec<AnimationClipRef> {
    static std::string Name() { return "clip"; }
    static void Read(const nlohmann::json& j, AnimationClipRef& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const AnimationClipRef& v, FieldWriteContext& context);
};

// Keyframed local transforms of named child objects, authored in JSON:
//   {"duration": 0.6, "loop": true, "relative": true, "description": "optional text",
//    "tracks": [{"path": "ArmL", "property": "localRotation", "interpolation": "smooth",
//                "keys": [[0, [40, 0, 0]], [0.3, [-40, 0, 0]],
//                         {"time": 0.6, "value": [40, 0, 0], "inTangent": [0, 0, 0]}]}]}
// "interpolation" is "linear" (the default: straight lines between keys) or "smooth" (each inner
// key takes the slope between its neighbours, the first and last key are flat). A key may give
// its own "inTangent"/"outTangent" (value per second), which wins over the interpolation.
// "duration" defaults to the last key's time; keys lie within [0, duration], sorted by time.
// A "relative" clip keys offsets from the pose each object had before its animator first moved
// it (positions add, rotations turn on from it, scales multiply), so one clip fits figures of
// other proportions; otherwise the keyed values are the local values themselves.
class AnimationClip {
public:
    float duration = 0.0f;
    bool loop = false;
    bool relative = false;
    std::string description;
    std::vector<AnimationTrack> tracks;
    std::string path;  // resource path when the clip came from a file, else empty (inline)

    // `where` (usually the file) starts every error message, which then names the field:
    // "Resources/Animations/Run.json: tracks[1].keys[2].time: expected a number".
    static AnimationClip FromJson(const nlohmann::json& data, const std::string& where);
    // Loads "Animations/Run" from the resources once; later calls share the same clip.
    // Throws LoadError naming the file and the field.
    static std::shared_ptr<const AnimationClip> Load(const std::string& path);
    static void ClearCache();

    // The long form with explicit tangents, which FromJson reads back to the same clip.
    nlohmann::json ToJson() const;

private:
    friend struct Codec<AnimationClipRef>;
    // Reads the clip body; a FieldError's text starts with the field path (".tracks[1]...").
    static AnimationClip Parse(const nlohmann::json& data);
};
