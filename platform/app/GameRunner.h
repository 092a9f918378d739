#pragma once

#include <functional>
#include <iosfwd>

#include "platform/app/Options.h"

class Scene;
class StateHash;

// Starts the engine with the command line's settings, loads the first scene and runs frames
// until the time is up. Headless runs advance a simulated clock by 1/fps per frame.
class GameRunner {
public:
    // Writes the lines of --trace FILE: called every 0.5 s of real time with the running scene,
    // the real time in seconds and the open file.
    using TraceWriter = std::function<void(Scene& scene, double realtime, std::ostream& out)>;

    // The built-in player of --autoplay: made once for the run from the command line, after the
    // types are registered, then stepped once a frame in the input step with the running scene
    // (after the input script, before the UI's pointer pass).
    using AutoplayStep = std::function<void(Scene& scene)>;
    using Autoplay = std::function<AutoplayStep(const Options& options)>;

    // The game's part of --state-hash: made once for the run, then called after every frame with
    // the running scene and runEnds false, and once more after the last frame with runEnds true;
    // it folds into the hash what it finds worth comparing (the game: at every level end).
    using StateWatchStep = std::function<void(Scene& scene, StateHash& hash, bool runEnds)>;
    using StateWatch = std::function<StateWatchStep()>;

    // The game's part of --race-report FILE: made once for the run, then called after every
    // frame with the running scene, the open file and runEnds false, and once more after the last
    // frame with runEnds true (a race still going is written then). Returns how many races it has
    // written in all; --races N ends the run once that many are written.
    using RaceReportStep = std::function<int(Scene& scene, std::ostream& out, bool runEnds)>;
    using RaceReporter = std::function<RaceReportStep(const Options& options)>;

    // registerTypes names every component type the game's data may use; trace is the game's
    // writer for --trace, autoplay its player for --autoplay, stateWatch its part of
    // --state-hash, raceReport its writer for --race-report.
    static int Run(const Options& options, const std::function<void()>& registerTypes,
                   const TraceWriter& trace = {}, const Autoplay& autoplay = {},
                   const StateWatch& stateWatch = {}, const RaceReporter& raceReport = {});
};
