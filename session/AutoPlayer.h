#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/LevelScript.h"
#include "platform/app/Options.h"
#include "racers/SurfaceAhead.h"

class Button;
class CharacterBehaviour;
class GameObject;
class Scene;
class SwitchToolController;

// The built-in player of `sidelane --autoplay`. It does what a player's taps do, through the
// same buttons: it taps start once the session is ready, picks the tool for the track just ahead
// of its racer from the tools the level's buttons offer (in a tutorial, the one it points at after
// reading it), and taps claim or retry on the result panels, so it plays on through the level
// list. Each result is logged as one info line:
//   autoplay: level 3 won, place 1, race time 21.35 s
//   autoplay: level 4 failed, race time 9.80 s
// It picks tools by what lies ahead of its racer (racers/SurfaceAhead.h).
class AutoPlayer {
public:
    // Keeps this tool index instead of choosing (a player who never switches, for tests).
    std::optional<int> keepTool;
    // The look ahead that picks the tool for the track in front of the racer.
    SurfaceAhead ahead;
    // Real seconds between two tool taps, so that a boundary between surfaces does not flicker.
    float switchInterval = 0.2f;
    // Real seconds it reads a tutorial's text before it taps the button the tutorial points at.
    float tutorialReadTime = 1.0f;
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

    // While a tutorial runs: reads it, then taps the one button the tutorial leaves enabled.
    // False when no tutorial runs.
    bool FollowTutorial(SwitchToolController& tools);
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
    std::optional<double> tutorialSince_;  // when the running tutorial came up
    std::vector<Result> results_;
};
