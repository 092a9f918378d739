/*
 * Reads animation clips from JSON, checks them strictly, and turns their keys into one curve per
 * axis. Parse builds a clip from a JSON value, and Load adds file access and a cache on top.
 * Errors inside a clip are thrown as FieldError with the path of the offending field, which
 * FromJson turns into a LoadError naming the file. The codec at the end stores a clip as its path
 * if it came from Load, and otherwise writes it out inline.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "platform/resources/Resources.h"

namespace {

using nlohmann::json;

// An empty field gives the bare message, for errors that concern the whole clip.
[[noreturn]] void Fail(const std::string& field, const std::string& message) {
    throw FieldError(field.empty() ? message : field + ": " + message);
}

void CheckFields(const json& node, const std::string& field, std::initializer_list<std::string_view> known) {
    // A misspelt field would otherwise keep its default without a word.
    for (const auto& item : node.items())
        if (std::find(known.begin(), known.end(), std::string_view(item.key())) == known.end())
            Fail(field + "." + item.key(), "no such field");
}

// Keeps error messages short: a dump of 61 characters or more is cut to 57 plus the dots, so 60 in
// total.
std::string Shown(const json& node) {
    std::string text = node.dump();
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

float ReadNumberField(const json& node, const std::string& field) {
    if (!node.is_number()) Fail(field, "expected a number, found " + Shown(node));
    double number = node.get<double>();
    // Checked while still a double, because converting a number beyond the float range, such as
    // 1e39, is undefined.
    if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max())
        Fail(field, "expected a finite number");
    return static_cast<float>(number);
}

// With uniformAllowed a single number fills the three axes, so 2 reads as (2, 2, 2).
glm::vec3 ReadVector(const json& node, const std::string& field, bool uniformAllowed) {
    if (uniformAllowed && node.is_number()) return glm::vec3(ReadNumberField(node, field));
    if (!node.is_array() || node.size() != 3)
        Fail(field, std::string("expected [x, y, z]") + (uniformAllowed ? " or one number" : "") +
                        ", found " + Shown(node));
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) v[i] = ReadNumberField(node[i], field + "[" + std::to_string(i) + "]");
    return v;
}

// A key as read, before its missing tangents are filled in. The two flags tell a tangent given as
// zero from one left out, which BuildCurves computes.
struct RawKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
    bool hasIn = false, hasOut = false;
    glm::vec3 inTangent{0.0f}, outTangent{0.0f};
};

// Accepts the short form [time, value] or an object. The short form cannot carry tangents, so both
// flags stay false and BuildCurves supplies them.
RawKey ReadKey(const json& node, const std::string& field, bool uniformAllowed) {
    RawKey key;
    if (node.is_array()) {
        if (node.size() != 2)
            Fail(field, "expected [time, value] or {\"time\": ..., \"value\": ...}, found " + Shown(node));
        key.time = ReadNumberField(node[0], field + ".time");
        key.value = ReadVector(node[1], field + ".value", uniformAllowed);
        return key;
    }
    if (!node.is_object())
        Fail(field, "expected [time, value] or {\"time\": ..., \"value\": ...}, found " + Shown(node));
    CheckFields(node, field, {"time", "value", "inTangent", "outTangent"});
    if (!node.contains("time")) Fail(field + ".time", "missing");
    if (!node.contains("value")) Fail(field + ".value", "missing");
    key.time = ReadNumberField(node["time"], field + ".time");
    key.value = ReadVector(node["value"], field + ".value", uniformAllowed);
    if (node.contains("inTangent")) {
        key.hasIn = true;
        key.inTangent = ReadVector(node["inTangent"], field + ".inTangent", uniformAllowed);
    }
    if (node.contains("outTangent")) {
        key.hasOut = true;
        key.outTangent = ReadVector(node["outTangent"], field + ".outTangent", uniformAllowed);
    }
    return key;
}

// Two keys may share a time, which makes the span 0; the slope is then zero instead of a division
// by zero.
glm::vec3 Slope(const RawKey& a, const RawKey& b) {
    float span = b.time - a.time;
    return span > 0.0f ? (b.value - a.value) / span : glm::vec3(0.0f);
}

// Fills in the tangents that the keys left out, then splits the vectors by axis. For values 0, 2
// and 6 at times 0, 1 and 2, the middle key gets 2 in and 4 out when linear, but 3 for both when
// smooth. A lone key gets zero tangents either way.
std::array<AnimationCurve, 3> BuildCurves(std::vector<RawKey>& keys, bool smooth) {
    size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 in(0.0f), out(0.0f);
        if (smooth) {
            // Inner keys follow their neighbours; the ends rest flat, where cycles turn round.
            if (i > 0 && i + 1 < n) in = out = Slope(keys[i - 1], keys[i + 1]);
        } else {
            if (i > 0) in = Slope(keys[i - 1], keys[i]);
            if (i + 1 < n) out = Slope(keys[i], keys[i + 1]);
        }
        // Tangents written in the data win over the computed ones, each side on its own.
        if (!keys[i].hasIn) keys[i].inTangent = in;
        if (!keys[i].hasOut) keys[i].outTangent = out;
    }
    std::array<AnimationCurve, 3> curves;
    // The three curves get the same number of keys at the same times; ToJson relies on this to
    // join them again.
    for (int c = 0; c < 3; ++c) {
        std::vector<CurveKey> curveKeys;
        curveKeys.reserve(n);
        for (const RawKey& k : keys)
            curveKeys.push_back({k.time, k.value[c], k.inTangent[c], k.outTangent[c]});
        curves[static_cast<size_t>(c)] = AnimationCurve(std::move(curveKeys));
    }
    return curves;
}

// Also appends each key's time to keyTimes, so that Parse can check the times against the duration
// or derive it from them.
AnimationTrack ReadTrack(const json& node, const std::string& field, std::vector<float>& keyTimes) {
    if (!node.is_object())
        Fail(field, "expected a track {\"path\": ..., \"property\": ..., \"keys\": [...]}");
    CheckFields(node, field, {"path", "property", "interpolation", "keys"});
    AnimationTrack track;

    if (!node.contains("path")) Fail(field + ".path", "missing (use \"\" for the animated object itself)");
    if (!node["path"].is_string()) Fail(field + ".path", "expected a text, found " + Shown(node["path"]));
    track.path = node["path"].get<std::string>();

    if (!node.contains("property")) Fail(field + ".property", "missing");
    std::vector<std::string> names = EnumNames<AnimatedProperty>::Get();
    // A property that is not a string takes the same way out as an unknown name and ends in the
    // same error.
    auto named = node["property"].is_string()
                     ? std::find(names.begin(), names.end(), node["property"].get<std::string>())
                     : names.end();
    if (named == names.end())
        Fail(field + ".property",
             "expected localPosition, localRotation or localScale, found " + Shown(node["property"]));
    // The position in the name list is taken as the enum value, so the names must stay in the
    // order of the enumerators, counted from 0.
    track.property = static_cast<AnimatedProperty>(named - names.begin());

    bool smooth = false;
    if (node.contains("interpolation")) {
        const json& mode = node["interpolation"];
        if (mode == "smooth")
            smooth = true;
        else if (mode != "linear")
            Fail(field + ".interpolation", "expected \"linear\" or \"smooth\", found " + Shown(mode));
    }

    if (!node.contains("keys")) Fail(field + ".keys", "missing");
    const json& list = node["keys"];
    if (!list.is_array() || list.empty()) Fail(field + ".keys", "expected a list of at least one key");
    std::vector<RawKey> keys;
    // One number for three axes makes sense for a scale, so positions and rotations must spell out
    // [x, y, z].
    bool uniformAllowed = track.property == AnimatedProperty::LocalScale;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string keyField = field + ".keys[" + std::to_string(i) + "]";
        keys.push_back(ReadKey(list[i], keyField, uniformAllowed));
        float t = keys.back().time;
        if (t < 0.0f) Fail(keyField + ".time", "must not be negative");
        // Equal times pass, which allows a jump between two values at one moment; BuildCurves
        // depends on the sorting for its slopes.
        if (i > 0 && t < keys[i - 1].time)
            Fail(keyField + ".time", "is earlier than the key before it; keys must be sorted by time");
        keyTimes.push_back(t);
    }
    track.curves = BuildCurves(keys, smooth);
    return track;
}

// Built on first use, so it is ready even for a Load that runs during static initialization.
std::map<std::string, AnimationClipRef>& Cache() {
    static std::map<std::string, AnimationClipRef> cache;
    return cache;
}

json VectorJson(float x, float y, float z) {
    return json::array({x, y, z});
}

}  // namespace

glm::vec3 AnimationTrack::Evaluate(float time) const {
    return {curves[0].Evaluate(time), curves[1].Evaluate(time), curves[2].Evaluate(time)};
}

// Field paths begin with a dot here, as in ".tracks[0].keys[2].time"; FromJson removes it before
// showing the message. The first error ends the reading, so no half-read clip is returned.
AnimationClip AnimationClip::Parse(const json& data) {
    if (!data.is_object())
        Fail("", "expected a clip {\"duration\": ..., \"tracks\": [...]}, found " + Shown(data));
    CheckFields(data, "", {"duration", "loop", "relative", "description", "tracks"});
    AnimationClip clip;
    bool hasDuration = data.contains("duration");
    if (hasDuration) {
        clip.duration = ReadNumberField(data["duration"], ".duration");
        if (clip.duration <= 0.0f) Fail(".duration", "must be greater than 0");
    }
    if (data.contains("loop")) {
        if (!data["loop"].is_boolean()) Fail(".loop", "expected true or false, found " + Shown(data["loop"]));
        clip.loop = data["loop"].get<bool>();
    }
    if (data.contains("relative")) {
        if (!data["relative"].is_boolean())
            Fail(".relative", "expected true or false, found " + Shown(data["relative"]));
        clip.relative = data["relative"].get<bool>();
    }
    if (data.contains("description")) {
        if (!data["description"].is_string()) Fail(".description", "expected a text");
        clip.description = data["description"].get<std::string>();
    }
    // The list must be present but may be empty, provided that a duration is given; otherwise
    // there is no key to take one from.
    if (!data.contains("tracks")) Fail(".tracks", "missing");
    const json& tracks = data["tracks"];
    if (!tracks.is_array()) Fail(".tracks", "expected a list of tracks");

    float lastKey = 0.0f;
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::string field = ".tracks[" + std::to_string(i) + "]";
        std::vector<float> times;
        AnimationTrack track = ReadTrack(tracks[i], field, times);
        // One object may have several tracks, but just one for each property, so two tracks cannot
        // compete for the same value.
        for (const AnimationTrack& other : clip.tracks)
            if (other.path == track.path && other.property == track.property)
                Fail(field, "a second track for \"" + track.path + "\" " +
                                EnumNames<AnimatedProperty>::Get()[static_cast<size_t>(track.property)]);
        for (size_t k = 0; k < times.size(); ++k) {
            // A key exactly at the end is accepted: with a duration of 1, a key at 1 passes and
            // one at 1.1 fails.
            if (hasDuration && times[k] > clip.duration)
                Fail(field + ".keys[" + std::to_string(k) + "].time",
                     "lies after the clip's duration (" + data["duration"].dump() + ")");
            lastKey = std::max(lastKey, times[k]);
        }
        clip.tracks.push_back(std::move(track));
    }
    // Without a duration the clip ends at the latest key of its tracks: last keys at 0.8 and 1.2
    // give 1.2. A clip whose keys all lie at 0 has no length and is refused.
    if (!hasDuration) {
        if (lastKey <= 0.0f) Fail(".duration", "missing, and no key lies after time 0 to take it from");
        clip.duration = lastKey;
    }
    return clip;
}

AnimationClip AnimationClip::FromJson(const json& data, const std::string& where) {
    try {
        return Parse(data);
    } catch (const FieldError& e) {
        std::string_view detail = e.what();
        // Turns ".tracks[0].path: missing" into "tracks[0].path: missing", to follow the file
        // name.
        if (detail.starts_with('.')) detail.remove_prefix(1);
        throw LoadError(where + ": " + std::string(detail));
    }
}

// The cache is keyed by the resolved file, so repeated loads share one clip. It is filled after
// parsing succeeds; a file that failed is read again on the next call.
AnimationClipRef AnimationClip::Load(const std::string& path) {
    std::string file = Resources::FilePath(path).string();
    auto& cache = Cache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    auto clip = std::make_shared<AnimationClip>(FromJson(Resources::LoadJson(path), file));
    // This path is what makes the codec write a reference instead of the whole clip. Where two
    // paths resolve to the same file, the clip keeps the one that loaded it first.
    clip->path = path;
    cache[file] = clip;
    return clip;
}

// Drops the cache's own references; clips still held elsewhere live on, while the next Load of
// their path reads the file anew.
void AnimationClip::ClearCache() {
    Cache().clear();
}

// Writes both tangents of every key, so the interpolation mode need not be stored: on reading
// back, the given tangents replace the computed ones. A scale given as one number comes out as
// three.
json AnimationClip::ToJson() const {
    json out = {{"duration", duration}, {"loop", loop}, {"relative", relative}};
    if (!description.empty()) out["description"] = description;
    json list = json::array();
    for (const AnimationTrack& track : tracks) {
        json keys = json::array();
        const auto& x = track.curves[0].Keys();
        const auto& y = track.curves[1].Keys();
        const auto& z = track.curves[2].Keys();
        // Counts by the x curve and indexes y and z with it, so the three need equal key counts.
        for (size_t i = 0; i < x.size(); ++i)
            keys.push_back({{"time", x[i].time},
                            {"value", VectorJson(x[i].value, y[i].value, z[i].value)},
                            {"inTangent", VectorJson(x[i].inTangent, y[i].inTangent, z[i].inTangent)},
                            {"outTangent", VectorJson(x[i].outTangent, y[i].outTangent, z[i].outTangent)}});
        list.push_back({{"path", track.path},
                        {"property", EnumNames<AnimatedProperty>::Get()[static_cast<size_t>(track.property)]},
                        {"keys", std::move(keys)}});
    }
    out["tracks"] = std::move(list);
    return out;
}

void Codec<AnimationClipRef>::Read(const json& j, AnimationClipRef& v, FieldReadContext&) {
    if (j.is_null()) {
        v = nullptr;
    } else if (j.is_string()) {
        try {
            v = AnimationClip::Load(j.get<std::string>());
        } catch (const LoadError& e) {
            // Passes a failed load on as a FieldError, the type that this function also throws for
            // a malformed inline clip.
            throw FieldError(e.what());
        }
    } else if (j.is_object()) {
        // An inline clip skips the cache and is given no path, so each one read is an object of
        // its own.
        v = std::make_shared<const AnimationClip>(AnimationClip::Parse(j));
    } else {
        ThrowFieldError("a clip path (\"Animations/Run\") or an inline clip {\"tracks\": [...]}", j);
    }
}

// Null stays null, a loaded clip becomes its path, and a clip without a path is written in full,
// matching the three forms that Read accepts.
void Codec<AnimationClipRef>::Write(json& j, const AnimationClipRef& v, FieldWriteContext&) {
    if (!v)
        j = nullptr;
    else if (!v->path.empty())
        j = v->path;
    else
        j = v->ToJson();
}
