/*
 * Builds a tree of volume groups from JSON and turns a group name into a linear gain. FromJson
 * does the checking, and the other methods rely on what it proves: unique names, valid parent
 * indexes and no loops. SetFloat and ClearFloats change the current volumes, which GroupGain reads
 * afresh on each call, so a change takes effect at the next query. Main holds the shared mixer,
 * created on first use and kept until ResetMain.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace {
std::unique_ptr<AudioMixer>& MainSlot() {
    static std::unique_ptr<AudioMixer> mixer;
    return mixer;
}

float ClampDecibels(float decibels) {
    return std::clamp(decibels, AudioMixer::kSilenceDecibels, AudioMixer::kMaxDecibels);
}
}  // namespace

// The reference is good only until ResetMain, so don't keep it across one.
AudioMixer& AudioMixer::Main() {
    std::unique_ptr<AudioMixer>& slot = MainSlot();
    if (!slot) {
        const std::string path = "Sounds/Mixer";
        try {
            slot = std::make_unique<AudioMixer>(
                FromJson(Resources::LoadJson(path), Resources::FilePath(path).string()));
        } catch (const LoadError& e) {
            // The built-in mixer then fills the slot, so a broken file is reported once and not
            // read again until ResetMain.
            Log::Error(std::string(e.what()) + "; using the built-in mixer");
            slot = std::make_unique<AudioMixer>(Default());
        }
    }
    return *slot;
}

void AudioMixer::ResetMain() {
    MainSlot().reset();
}

// Goes through FromJson like an authored file. No volumes are given, so each group starts at 0 dB,
// a gain of 1.
AudioMixer AudioMixer::Default() {
    return FromJson(nlohmann::json::parse(R"({
        "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"}, {"name": "SFX", "parent": "Master"}],
        "exposedParameters": [{"name": "musicVol", "group": "Music"}, {"name": "sfxVol", "group": "SFX"}]})"),
                    "built-in mixer");
}

// Groups are collected first and parents resolved in a second pass, so a group may name a parent
// that comes later in the list. Any fault throws, and no half-built mixer gets out.
AudioMixer AudioMixer::FromJson(const nlohmann::json& data, const std::string& where) {
    auto fail = [&](const std::string& field, const std::string& what) -> LoadError {
        return LoadError(where + ": " + field + ": " + what);
    };
    if (!data.is_object()) throw LoadError(where + ": expected an object with \"groups\"");
    const nlohmann::json& groups = data.contains("groups") ? data["groups"] : nlohmann::json();
    if (!groups.is_array() || groups.empty()) throw fail("groups", "expected a list of at least one group");
    AudioMixer mixer;
    std::vector<std::string> parents;
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string field = "groups[" + std::to_string(i) + "]";
        const nlohmann::json& g = groups[i];
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string() ||
            g["name"].get<std::string>().empty())
            throw fail(field + ".name", "expected the group's name");
        Group group;
        group.name = g["name"].get<std::string>();
        if (mixer.Find(group.name) >= 0)
            throw fail(field + ".name", "a second group named \"" + group.name + "\"");
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) throw fail(field + ".volume", "expected decibels as a number");
            // Both values are set: SetFloat changes only `volume`, and ClearFloats returns to
            // `authored`.
            group.volume = group.authored = ClampDecibels(g["volume"].get<float>());
        }
        std::string parent;
        if (g.contains("parent") && !g["parent"].is_null()) {
            if (!g["parent"].is_string()) throw fail(field + ".parent", "expected a group name");
            parent = g["parent"].get<std::string>();
        }
        // Pushed for every group, even when empty, so that index i here matches index i in
        // groups_.
        parents.push_back(parent);
        mixer.groups_.push_back(group);
    }
    for (size_t i = 0; i < parents.size(); ++i) {
        if (parents[i].empty()) continue;
        int parent = mixer.Find(parents[i]);
        if (parent < 0)
            throw fail("groups[" + std::to_string(i) + "].parent", "no group named \"" + parents[i] + "\"");
        mixer.groups_[i].parent = parent;
    }
    // A parent chain that comes back to itself would never end.
    for (size_t i = 0; i < mixer.groups_.size(); ++i) {
        int at = mixer.groups_[i].parent;
        // A chain without a loop runs out within as many steps as there are groups. With two
        // groups naming each other, steps reaches 3, which is above 2, and the load fails.
        // GroupGain walks the same chain with no limit of its own and depends on this check.
        for (size_t steps = 0; at >= 0; ++steps, at = mixer.groups_[static_cast<size_t>(at)].parent)
            if (steps > mixer.groups_.size())
                throw fail("groups[" + std::to_string(i) + "].parent", "the parents form a loop");
    }
    if (data.contains("exposedParameters")) {
        const nlohmann::json& list = data["exposedParameters"];
        if (!list.is_array()) throw fail("exposedParameters", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string field = "exposedParameters[" + std::to_string(i) + "]";
            const nlohmann::json& p = list[i];
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
                p["name"].get<std::string>().empty())
                throw fail(field + ".name", "expected the parameter's name");
            if (!p.contains("group") || !p["group"].is_string())
                throw fail(field + ".group", "expected a group name");
            std::string name = p["name"].get<std::string>();
            int group = mixer.Find(p["group"].get<std::string>());
            if (group < 0)
                throw fail(field + ".group", "no group named \"" + p["group"].get<std::string>() + "\"");
            if (mixer.parameters_.count(name))
                throw fail(field + ".name", "a second parameter named \"" + name + "\"");
            // Only parameter names must be unique. Two parameters may point at one group, and then
            // the last one set wins.
            mixer.parameters_[name] = group;
        }
    }
    return mixer;
}

int AudioMixer::Find(const std::string& group) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == group) return static_cast<int>(i);
    return -1;
}

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
    auto found = parameters_.find(name);
    // NaN has to be refused here because clamping would let it through. Infinite values pass and
    // end up at a limit, -80 or 20 dB.
    if (found == parameters_.end() || std::isnan(decibels)) return false;
    groups_[static_cast<size_t>(found->second)].volume = ClampDecibels(decibels);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
    auto found = parameters_.find(name);
    if (found == parameters_.end()) return false;
    // This is the value after clamping: a parameter set to 30 reads back as 20.
    decibels = groups_[static_cast<size_t>(found->second)].volume;
    return true;
}

void AudioMixer::ClearFloats() {
    for (Group& group : groups_) group.volume = group.authored;
}

float AudioMixer::DecibelsToGain(float decibels) {
    // Written as a negation so that NaN also gives 0. Exactly -80 dB is true silence too, not the
    // 0.0001 the formula would give. Above it, -20 dB gives 0.1 and 20 dB gives 10.
    if (!(decibels > kSilenceDecibels)) return 0.0f;
    return std::pow(10.0f, ClampDecibels(decibels) / 20.0f);
}

// Multiplies the gains from the group up to its root, which is the same as adding decibels: -20 dB
// under a parent at -20 dB gives 0.1 * 0.1 = 0.01, or -40 dB. A silent parent therefore silences
// everything below it.
float AudioMixer::GroupGain(const std::string& group) const {
    int at = Find(group);
    if (at < 0) {
        // An empty name is the ordinary unset case and brings no warning. warned_ is mutable so
        // that this const query can remember which names it has reported.
        if (!group.empty() && std::find(warned_.begin(), warned_.end(), group) == warned_.end()) {
            warned_.push_back(group);
            Log::Warning("audio mixer group \"" + group + "\" does not exist; playing through \"" +
                         (groups_.empty() ? std::string() : groups_[0].name) + "\"");
        }
        // The fallback is the first group in the list, whatever its name, so the order in the file
        // matters.
        at = groups_.empty() ? -1 : 0;
    }
    float gain = 1.0f;
    for (; at >= 0; at = groups_[static_cast<size_t>(at)].parent)
        gain *= DecibelsToGain(groups_[static_cast<size_t>(at)].volume);
    return gain;
}

std::vector<std::string> AudioMixer::groupNames() const {
    std::vector<std::string> names;
    for (const Group& group : groups_) names.push_back(group.name);
    return names;
}

std::vector<std::string> AudioMixer::parameterNames() const {
    std::vector<std::string> names;
    // Names come out sorted, as the map keeps them, while groupNames follows the order of the
    // file.
    for (const auto& [name, group] : parameters_) names.push_back(name);
    return names;
}
