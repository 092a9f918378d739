#pragma once

#include <functional>

#include "platform/app/Options.h"

// Starts the engine with the command line's settings, loads the first scene and runs frames
// until the time is up. Headless runs advance a simulated clock by 1/fps per frame.
class GameRunner {
public:
    // registerTypes names every component type the game's data may use.
    static int Run(const Options& options, const std::function<void()>& registerTypes);
};
