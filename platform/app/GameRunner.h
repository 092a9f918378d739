#pragma once

#include <functional>
#include <iosfwd>

#include "platform/app/Options.h"

class Scene;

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

    // registerTypes names every component type the game's data may use; trace is the game's
    // writer for --trace, autoplay its player for --autoplay.
    static int Run(const Options& options, const std::function<void()>& registerTypes,
                   const TraceWriter& trace = {}, const Autoplay& autoplay = {});
};
