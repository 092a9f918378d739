#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class CharacterBehaviour;
class Scene;
class ToolSwitch;

// The racers' part of `sidelane --trace FILE`: one JSON line per racer of the scene and sample,
//   {"time": 2.5, "racer": "Player", "position": [0, 0.75, 31.2], "forwardSpeed": 15, "tool": 0,
//    "timeScale": 1}
// with the real time in seconds, the racer's object name (the second and later racers of one name
// get " (2)", " (3)"... in scene order), its world position, the forward (+z) speed of its main
// body, the tool index it holds (null for a racer without a tool holder) and the game's time
// scale (below 1 while a tutorial slows the game).
class RaceTrace {
public:
    // The runner's trace writer.
    static void WriteLines(Scene& scene, double realtime, std::ostream& out);
    static nlohmann::ordered_json Line(const CharacterBehaviour& racer, const std::string& name,
                                       double realtime);
    // The position of the held tool in the holder's tools, or none when it holds none of them.
    static std::optional<int> HeldToolIndex(const ToolSwitch& tools);
};
