#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Mixer groups with volumes in decibels, each under an optional parent, and exposed parameters
// that set a group's volume by name. Authored in JSON (Resources/Sounds/Mixer.json):
//   {"groups": [{"name": "Master", "volume": 0}, {"name": "SFX", "parent": "Master"}],
//    "exposedParameters": [{"name": "sfxVol", "group": "SFX"}]}
// A volume of -80 dB or below is silence; volumes are kept within [-80, 20] dB.
class AudioMixer {
public:
    static constexpr float kSilenceDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    // The game's mixer, loaded on first use. A missing or broken file logs an error and gives
    // the built-in mixer (Master with Music and SFX, "musicVol" and "sfxVol").
    static AudioMixer& Main();
    // Drops the main mixer so the next Main() loads it again (tests, resource root changes).
    static void ResetMain();

    // Throws LoadError starting with `where` and naming the field.
    static AudioMixer FromJson(const nlohmann::json& data, const std::string& where);
    static AudioMixer Default();

    // False (and nothing changes) for an unknown name or a value that is not a number.
    bool SetFloat(const std::string& name, float decibels);
    bool GetFloat(const std::string& name, float& decibels) const;
    // Puts every group back to its authored volume.
    void ClearFloats();

    // The linear gain of a group with its parents; an empty or unknown name plays through Master
    // (an unknown one is warned about once).
    float GroupGain(const std::string& group) const;
    bool HasGroup(const std::string& group) const { return Find(group) >= 0; }
    std::vector<std::string> groupNames() const;
    std::vector<std::string> parameterNames() const;

    static float DecibelsToGain(float decibels);

private:
    struct Group {
        std::string name;
        int parent = -1;
        float volume = 0.0f;
        float authored = 0.0f;
    };
    int Find(const std::string& group) const;

    std::vector<Group> groups_;
    std::map<std::string, int> parameters_;  // exposed name -> group index
    mutable std::vector<std::string> warned_;
};
