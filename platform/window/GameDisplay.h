#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/app/Options.h"

class GlRenderer;
class Renderer;
class Scene;
class Window;
struct FrameClock;

// The screen side of a game run: a window with an OpenGL renderer, or for a headless run with
// screenshots a hidden one that draws only the frames to be written. A headless run without
// screenshots has none: no display is opened and no GL is touched (Open returns null).
//
// In the engine's frame, PumpInput runs in the input step and Render in the render step; a
// windowed loop calls Pace after each frame.
class GameDisplay {
public:
    // Throws WindowError when screenshots are asked for and no display can draw them. A windowed
    // run without a display gets null and runs headless (the caller logs it).
    static std::unique_ptr<GameDisplay> Open(const Options& options);
    ~GameDisplay();
    GameDisplay(const GameDisplay&) = delete;
    GameDisplay& operator=(const GameDisplay&) = delete;

    bool windowed() const;
    Renderer& renderer();
    Window& window();

    // Window events into Input, pointer in the units of the scene's first canvas. Also tells
    // Input that canvas size. Does nothing for a hidden window.
    void PumpInput(Scene& scene);
    // Draws the frame when it is shown or due for a screenshot, writes the screenshots whose
    // time has come (logged), and shows it in the window.
    void Render(Scene& scene, const FrameClock& clock);
    // Waits as the device's vertical sync and target frame rate ask (windowed runs only).
    void Pace();
    bool closeRequested() const;

    // Screenshots not taken yet, and the time of the last one asked for (0 without any).
    std::vector<Options::Screenshot> pendingScreenshots() const;
    double lastScreenshotTime() const;

private:
    struct Impl;
    explicit GameDisplay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
