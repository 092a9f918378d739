#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// One point of a designer curve. Tangents are slopes (value per unit of time): inTangent shapes
// the segment arriving at the key, outTangent the one leaving it.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    bool operator==(const CurveKey&) const = default;
};

// A curve authored in data (grow-in of a tool, button pulse, time-scale ramps): cubic Hermite
// between keys, flat at the first and last key's value outside them, 0 when it has no keys.
// Keys are sorted by time; two keys at the same time make a jump, the later key wins from there.
//
// Data, either form, mixed freely, tangents optional (0, i.e. flat at the key, when left out):
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, ...]}
//   [[time, value], [time, value, inTangent, outTangent], ...]
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Throws std::runtime_error for unsorted or non-finite keys.
    explicit AnimationCurve(std::vector<CurveKey> keys);

    static AnimationCurve Constant(float value);
    // A straight line through both points (given in either order), held flat outside them.
    static AnimationCurve Linear(float time0, float value0, float time1, float value1);

    // `where` names the source (usually the resource path) and starts every error message, e.g.
    // "Resources/Curves/Bump.json: keys[2].time: expected a number".
    static AnimationCurve FromJson(const nlohmann::json& data, const std::string& where);
    nlohmann::json ToJson() const;  // the long form, which FromJson reads back unchanged

    float Evaluate(float time) const;

    const std::vector<CurveKey>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<CurveKey> keys_;
};
