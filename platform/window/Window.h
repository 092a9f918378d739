#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// Raised when no window or OpenGL 3.3 context can be had (no display, no driver).
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Sidelane";
    // Also the aspect the game view keeps when the window is resized (a phone held upright).
    glm::ivec2 size{540, 960};
    // No window on screen: frames are drawn offscreen only (screenshots of headless runs).
    bool hidden = false;
    bool resizable = true;
    // An OpenGL ES 3.0 context instead of desktop 3.3 core: what a phone offers, so the renderer
    // can be tried on its dialect here.
    bool es = false;
    // A depth buffer of the window's own, so the renderer can draw a frame straight into the
    // window instead of into an offscreen target that is then copied in.
    bool depthBuffer = false;
};

// An SDL window with an OpenGL 3.3 core (or ES 3.0) context, current on this thread while the window
// lives. It feeds its events into Input once a frame and tells where the game view sits: the
// largest rectangle of the game's aspect inside the window, centred, black bars around it.
class Window {
public:
    // Throws WindowError.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool hidden() const;
    // SDL's name for the video driver in use ("x11", "wayland", "offscreen"...).
    const std::string& videoDriver() const;
    // The window in screen units (what mouse positions use) and in pixels (what GL draws).
    glm::ivec2 windowSize() const;
    glm::ivec2 drawableSize() const;
    // The game view in drawable pixels, (x, y from the bottom-left, width, height).
    glm::ivec4 viewport() const;
    glm::ivec2 aspectSize() const;

    // Takes the frame's events: pointer and touches (the first finger) in canvas units of the
    // game view, keys by name, the close button. Call after Input::BeginFrame.
    void PumpEvents(glm::vec2 canvasSize);
    bool closeRequested() const;
    // The last move to or from the background since the previous call (true: minimised or
    // focus lost; false: restored or focus regained), if any.
    std::optional<bool> TakePauseRequest();

    // 0 off, 1 every display refresh, 2 every second one; a driver without control ignores it.
    void SetSwapInterval(int vSyncCount);
    void Swap();

    // The largest rectangle of the aspect inside the outer size, centred: (x, y, width, height).
    static glm::ivec4 Letterbox(glm::ivec2 outer, glm::ivec2 aspect);
    // A point in window units (y down) to canvas units of the game view (y down); viewport in
    // window units with y from the top.
    static glm::vec2 WindowToCanvas(glm::vec2 point, glm::ivec4 viewportFromTop, glm::vec2 canvasSize);
    // The Input name of an SDL key code: "1".."5", "space", "escape", "a"...; keypad digits
    // name their digit. Empty for keys without a name.
    static std::string KeyName(int sdlKeycode);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
