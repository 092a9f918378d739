#pragma once

class Scene;

// The app's moves to and from the background: a minimised or unfocused window, quitting, or the
// `pause` and `resume` lines of an input script. Every active component hears of a change
// through OnApplicationPause, once per change; asking twice for the same state does nothing.
class AppPause {
public:
    static void Set(Scene& scene, bool paused);
    static bool paused();
    // A new run starts in the foreground.
    static void Reset();
};
