/*
 * Builds, checks, stores and samples curves made of time-sorted keys joined by cubic Hermite
 * segments. Keys arrive through the constructor, the two factory functions or JSON, and each of
 * these routes passes them through Validate, so Evaluate can search them without checking again.
 * The JSON readers turn each node into a CurveKey and report a bad one by its path, such as
 * keys[2].time, in a std::runtime_error. ToJson writes the object form that FromJson accepts, with
 * numbers spelled so that they read back as the same floats.
 */
#include "platform/tween/AnimationCurve.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

using nlohmann::json;

// The order matters: the readers and Validate use the index here as the position in their
// four-float arrays, and ReadKeyObject treats the first two as required.
constexpr std::array<const char*, 4> kFieldNames{"time", "value", "inTangent", "outTangent"};

// Joins the parts with colons and leaves out an empty one, so "a.json", "keys[2].time" and
// "missing" give "a.json: keys[2].time: missing".
[[noreturn]] void Fail(const std::string& where, const std::string& path, const std::string& what) {
    std::string message = where.empty() ? std::string() : where + ": ";
    if (!path.empty()) message += path + ": ";
    throw std::runtime_error(message + what);
}

std::string KeyPath(std::size_t index) {
    return "keys[" + std::to_string(index) + "]";
}

std::string FieldPath(std::size_t index, std::size_t field) {
    return KeyPath(index) + "." + kFieldNames[field];
}

// Without a precision argument, to_chars gives the shortest text that reads back as the same
// float. It adds no terminating zero, so the string's end comes from result.ptr.
std::string Format(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// The double that prints as the float's shortest spelling, so saved curves read "0.1" and not
// "0.10000000149011612"; falls back to the exact value if that would not read back identically.
double Tidy(float value) {
    const std::string text = Format(value);
    double tidy = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), tidy);
    if (result.ec != std::errc() || static_cast<float>(tidy) != value) return value;
    return tidy;
}

// Also refuses finite doubles that a float cannot hold, such as 1e39.
float ReadNumber(const json& node, const std::string& where, const std::string& path) {
    if (!node.is_number()) Fail(where, path, "expected a number");
    const double number = node.get<double>();
    // Converting an out-of-range double to float is undefined, so range-check first.
    if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max()) {
        Fail(where, path, "expected a finite number");
    }
    return static_cast<float>(number);
}

CurveKey ReadKeyObject(const json& node, std::size_t index, const std::string& where) {
    // A misspelt tangent would otherwise be dropped silently and change the shape.
    for (const auto& item : node.items()) {
        const std::string& name = item.key();
        if (std::find(kFieldNames.begin(), kFieldNames.end(), std::string_view(name)) == kFieldNames.end()) {
            Fail(where, KeyPath(index), "unknown field \"" + name + "\"");
        }
    }
    std::array<float, 4> fields{};
    for (std::size_t field = 0; field < fields.size(); ++field) {
        const auto found = node.find(kFieldNames[field]);
        if (found == node.end()) {
            // Only time and value are required; an absent tangent keeps the zero from the array's
            // initialisation, which means flat.
            if (field < 2) Fail(where, FieldPath(index, field), "missing");
            continue;
        }
        fields[field] = ReadNumber(*found, where, FieldPath(index, field));
    }
    return CurveKey{fields[0], fields[1], fields[2], fields[3]};
}

// The short form [time, value] leaves both tangents at zero, just as an object without them does.
CurveKey ReadKeyArray(const json& node, std::size_t index, const std::string& where) {
    if (node.size() != 2 && node.size() != 4) {
        Fail(where, KeyPath(index),
             "expected [time, value] or [time, value, inTangent, outTangent], got " +
                 std::to_string(node.size()) + " elements");
    }
    std::array<float, 4> fields{};
    for (std::size_t field = 0; field < node.size(); ++field) {
        fields[field] = ReadNumber(node[field], where, FieldPath(index, field));
    }
    return CurveKey{fields[0], fields[1], fields[2], fields[3]};
}

// Evaluate's binary search depends on this order. Equal times are allowed, since two keys at one
// time make a jump.
void Validate(const std::vector<CurveKey>& keys, const std::string& where) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CurveKey& key = keys[i];
        const std::array<float, 4> fields{key.time, key.value, key.inTangent, key.outTangent};
        for (std::size_t field = 0; field < fields.size(); ++field) {
            if (!std::isfinite(fields[field])) Fail(where, FieldPath(i, field), "expected a finite number");
        }
        // Both times have already passed the finite check here, so a NaN cannot slip through this
        // comparison.
        if (i > 0 && key.time < keys[i - 1].time) {
            Fail(where, FieldPath(i, 0),
                 Format(key.time) + " is earlier than " + FieldPath(i - 1, 0) + " (" +
                     Format(keys[i - 1].time) + "); keys must be sorted by time");
        }
    }
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    Validate(keys_, "AnimationCurve");
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({CurveKey{0.0f, value, 0.0f, 0.0f}});
}

// Accepts the end points in either order, swapping each value along with its time.
AnimationCurve AnimationCurve::Linear(float time0, float value0, float time1, float value1) {
    if (time1 < time0) {
        std::swap(time0, time1);
        std::swap(value0, value1);
    }
    // Equal times make a jump; its slope is not used, so leave it flat.
    const float slope = time1 > time0 ? (value1 - value0) / (time1 - time0) : 0.0f;
    // The same slope on both sides of the segment reduces the cubic to a straight line.
    return AnimationCurve({CurveKey{time0, value0, slope, slope}, CurveKey{time1, value1, slope, slope}});
}

// Takes either {"keys": [...]} or the bare array, and the two key forms may be mixed in one list.
// An empty list gives an empty curve, which evaluates to 0.
AnimationCurve AnimationCurve::FromJson(const nlohmann::json& data, const std::string& where) {
    const json* list = &data;
    if (data.is_object()) {
        for (const auto& item : data.items()) {
            if (item.key() != "keys") Fail(where, "", "unknown field \"" + item.key() + "\"");
        }
        const auto found = data.find("keys");
        if (found == data.end()) Fail(where, "keys", "missing");
        if (!found->is_array()) Fail(where, "keys", "expected an array");
        list = &*found;
    } else if (!data.is_array()) {
        Fail(where, "", "expected a curve: {\"keys\": [...]} or an array of keys");
    }

    std::vector<CurveKey> keys;
    keys.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& node = (*list)[i];
        if (node.is_object()) {
            keys.push_back(ReadKeyObject(node, i, where));
        } else if (node.is_array()) {
            keys.push_back(ReadKeyArray(node, i, where));
        } else {
            Fail(where, KeyPath(i), "expected a key object or a [time, value] array");
        }
    }
    // Ordering can only be checked once the keys are read. Filling keys_ directly, rather than
    // through the public constructor, lets errors carry the caller's `where`.
    Validate(keys, where);
    AnimationCurve curve;
    curve.keys_ = std::move(keys);
    return curve;
}

nlohmann::json AnimationCurve::ToJson() const {
    json keys = json::array();
    for (const CurveKey& key : keys_) {
        keys.push_back({{"time", Tidy(key.time)},
                        {"value", Tidy(key.value)},
                        {"inTangent", Tidy(key.inTangent)},
                        {"outTangent", Tidy(key.outTangent)}});
    }
    return json{{"keys", std::move(keys)}};
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN lands on the first key, like the start of the curve.
    if (std::isnan(time) || time < keys_.front().time) return keys_.front().value;
    // Times at or past the end stop here, so the search below always finds a later key, and the
    // check above ensures there is one before it.
    if (time >= keys_.back().time) return keys_.back().value;

    // First key strictly after `time`: its segment never has zero length, and at a jump the
    // later of the two keys applies.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const CurveKey& key) { return t < key.time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const float span = b.time - a.time;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so they are scaled by span to match s, which runs from
    // 0 to 1. For Linear(0, 0, 2, 10) at time 0.5, s is 0.25 and the slope 5, giving 0 + 1.40625 +
    // 1.5625 - 0.46875 = 2.5.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}
