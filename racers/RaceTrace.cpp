/*
 * Writes the state of each racer in the scene as one line of JSON. WriteLines names the racers,
 * and Line gathers the values, asking HeldToolIndex for the tool. Nothing is kept between calls,
 * so the caller sets the sampling rate and supplies the time.
 */
#include "racers/RaceTrace.h"

#include <cmath>
#include <map>
#include <ostream>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "racers/CharacterBehaviour.h"
#include "racers/ToolSwitch.h"

namespace {
// Millimetres and thousandths of a second are plenty for a designer and keep the lines short.
double Rounded(double value) {
    // 1.23456 is scaled to 1234.56, rounded to 1235 and becomes 1.235.
    return std::round(value * 1000.0) / 1000.0;
}
}  // namespace

std::optional<int> RaceTrace::HeldToolIndex(const ToolSwitch& tools) {
    // Without this, an entry with no object would match the null and count as held.
    if (!tools.currentTool.toolObj) return std::nullopt;
    for (size_t i = 0; i < tools.tools.size(); ++i)
        if (tools.tools[i].toolObj == tools.currentTool.toolObj) return static_cast<int>(i);
    return std::nullopt;
}

nlohmann::ordered_json RaceTrace::Line(const CharacterBehaviour& racer, const std::string& name,
                                       double realtime) {
    glm::vec3 position = racer.transform().position();
    float forwardSpeed = racer.mainRb ? racer.mainRb->velocity().z : 0.0f;
    std::optional<int> tool =
        racer.currentToolSwitch ? HeldToolIndex(*racer.currentToolSwitch) : std::nullopt;
    nlohmann::ordered_json line;
    line["time"] = Rounded(realtime);
    line["racer"] = name;
    line["position"] = {Rounded(position.x), Rounded(position.y), Rounded(position.z)};
    line["forwardSpeed"] = Rounded(forwardSpeed);
    // An explicit null keeps the key on every line and tells no tool from tool 0.
    line["tool"] = tool ? nlohmann::ordered_json(*tool) : nlohmann::ordered_json(nullptr);
    line["timeScale"] = Rounded(Time::timeScale());
    return line;
}

void RaceTrace::WriteLines(Scene& scene, double realtime, std::ostream& out) {
    // Counts start afresh on each call: three racers named Bot become Bot, Bot (2) and Bot (3), in
    // the order the scene returns them.
    std::map<std::string, int> seen;
    for (CharacterBehaviour* racer : scene.FindObjectsOfType<CharacterBehaviour>()) {
        std::string name = racer->name();
        int count = ++seen[name];
        if (count > 1) name += " (" + std::to_string(count) + ")";
        out << Line(*racer, name, realtime).dump() << '\n';
    }
}
