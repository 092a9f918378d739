#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/LevelScript.h"
#include "platform/app/Options.h"

class Button;
class CharacterBehaviour;
class GameObject;
class Scene;
class SwitchToolController;

// The built-in player of `sidelane --autoplay`. It does what a player's taps do, through the
// same buttons: it taps start once the session is ready, picks the tool for the track just ahead
// of its racer from the tools the level's buttons offer, and taps claim or retry on the result
// panels, so it plays on through the level list. Each result is logged as one info line:
//   autoplay: level 3 won, place 1, race time 21.35 s
//   autoplay: level 4 failed, race time 9.80 s
// It looks ahead with the physics world: overlap spheres along the racer's lane, a few metres
// ahead, read the surface tags there. The nearest obstacle decides the tool; with none in reach
// the ground asks for the shoes. In the air, the surface below the way ahead decides.
class AutoPlayer {
public:
    // Keeps this tool index instead of choosing (a player who never switches, for tests).
    std::optional<int> keepTool;
    // The reach of the look ahead: at least lookAheadDistance metres, and as far as the racer
    // runs in lookAheadTime seconds at its forward speed.
    float lookAheadDistance = 4.0f;
    float lookAheadTime = 0.3f;
    float sampleSpacing = 0.5f;
    // The probe spheres: their centre this far above the racer's root (half a metre over the
    // feet of a racer 1.5 m tall), and their radius, well inside the 3 m lane.
    float probeHeight = -0.3f;
    float probeRadius = 0.75f;
    // Real seconds between two tool taps, so that a boundary between surfaces does not flicker.
    float switchInterval = 0.2f;
    // A race without a result after this many real seconds (the racer is stuck) is restarted.
    float giveUpAfter = 120.0f;
    // While this says so, the player stays on the result of its race (the race report still
    // follows the bots).
    std::function<bool()> holdResults;

    struct Result {
        int level = 0;        // as shown to the player: the count + 1
        std::string outcome;  // "won", "failed", "lost" (finished 4th or worse) or "stuck"
        int place = -1;       // the player's finishing place, -1 without one
        double raceTime = 0;  // real seconds from the release of the racers
    };

    // One frame of play: call once a frame in the input step.
    void Update(Scene& scene);
    // The tool part of a frame: taps the button of the tool the track ahead asks for.
    void SteerTool(CharacterBehaviour& player, SwitchToolController& tools);

    const std::vector<Result>& results() const { return results_; }

    // The tool index (core/ToolIndex.h) a surface asks for: "log" the axe, "wall" and "Brick" the
    // hammer, anything under a parent tagged "climb" the pickaxe, "Water" the oar, "ground" and
    // "Tranbolin" the shoes. A part without a tag of its own takes its parent's or
    // grandparent's. None for anything else.
    static std::optional<int> ToolForSurface(const GameObject& surface);
    // The tool for the track ahead of the racer; none when nothing known is in reach.
    std::optional<int> ToolAhead(const CharacterBehaviour& racer) const;
    // The tool indices of the tool buttons shown now, in screen order.
    static std::vector<int> OfferedTools(const SwitchToolController& tools);
    // Taps the shown button of that tool; false when no shown button offers it.
    static bool PressToolButton(SwitchToolController& tools, int toolIndex);

    // The runner's --autoplay: a player for the run, with --autoplay-tool as keepTool.
    static std::function<void(Scene&)> ForRun(const Options& options, std::function<bool()> holdResults = {});

private:
    void FollowSession(Scene& scene);
    void BeginLevel(LevelScript* level);
    void Record(const std::string& outcome, int place, bool warn = false);
    double Now() const;

    Ref<LevelScript> level_;  // the level instance the fields below are about
    int levelNumber_ = 0;
    bool started_ = false;
    std::optional<double> raceStart_;
    bool resultSeen_ = false;
    bool continued_ = false;
    std::optional<double> unlockSheetSince_;  // when the tool-unlock sheet of this win came up
    std::string outcome_;
    double lastToolPress_ = -1e9;
    std::vector<Result> results_;
};
