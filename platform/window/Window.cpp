/*
 * Opens an SDL window with an OpenGL context, turns SDL's events into Input calls, and converts
 * between window points, drawable pixels and canvas units. The constructor goes in a fixed order:
 * video subsystem, GL attributes, window, context, version check. Each frame PumpEvents drains the
 * event queue and sends pointer positions through ToCanvas. Letterbox serves both sides, on the
 * window size for the pointer and on the drawable size for the GL viewport, so a click lands on
 * what is drawn beneath it.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include "platform/ui/Input.h"

namespace {
// A variable that exists but is empty counts as not set.
bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Owns one use of SDL's video subsystem. Without a display, a hidden window is drawn through
// SDL's offscreen driver (EGL), and a visible one is refused: SDL would otherwise open an
// invisible "window" that nobody can see or close.
class VideoSubsystem {
public:
    // The driver hint has to be given before SDL_InitSubSystem, which is where SDL picks its
    // driver.
    explicit VideoSubsystem(bool hidden) {
        if (!Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
            if (!hidden) throw WindowError("neither DISPLAY nor WAYLAND_DISPLAY is set");
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw WindowError(std::string("no video device: ") + SDL_GetError());
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        // SDL can still end up on an invisible driver, for instance with SDL_VIDEODRIVER=dummy,
        // which passes the check above. A constructor that throws gets no destructor call, so the
        // subsystem is given back by hand here.
        if (!hidden && (name == "offscreen" || name == "dummy")) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw WindowError("only SDL's " + name + " video driver is there");
        }
        driver_ = name;
    }
    const std::string& driver() const { return driver_; }
    ~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;

private:
    std::string driver_;
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// SDL_GLContext is a plain void pointer, which is why the context is held in a unique_ptr to void.
struct ContextDeleter {
    void operator()(void* c) const { SDL_GL_DeleteContext(static_cast<SDL_GLContext>(c)); }
};
}  // namespace

// Members are destroyed in reverse order: first the context, then its window, and the video
// subsystem last. Keep video declared first, since the other two need it alive.
struct Window::Impl {
    explicit Impl(bool hidden) : video(hidden) {}
    VideoSubsystem video;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<void, ContextDeleter> context;
    glm::ivec2 aspect{540, 960};
    bool hidden = false;
    bool closeRequested = false;
    // Empty while nothing has changed since the last TakePauseRequest; a later event overwrites an
    // earlier one.
    std::optional<bool> pauseRequest;
    std::optional<SDL_FingerID> finger;  // the touch that drives the pointer
    std::set<std::string> keysHeld;
    // Starts outside the 0 to 4 that SetSwapInterval produces, so its first call reaches SDL
    // whatever the value.
    int swapInterval = -2;

    // Measured in window units rather than pixels, because mouse events come in those; on a
    // high-DPI display the two differ.
    glm::ivec4 ViewportFromTop() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window.get(), &w, &h);
        return Letterbox({w, h}, aspect);
    }

    glm::vec2 ToCanvas(glm::vec2 windowPoint, glm::vec2 canvasSize) const {
        return WindowToCanvas(windowPoint, ViewportFromTop(), canvasSize);
    }

    // A release nobody will send any more: the window lost the keyboard or the pointer.
    void ReleaseEverything() {
        for (const std::string& key : keysHeld) Input::ReleaseKey(key);
        keysHeld.clear();
        // Only a button that Input holds down is released, so losing focus with nothing pressed
        // reports no release.
        if (Input::GetMouseButton(0)) Input::SetMouseButton(0, false);
        // Without this, a finger whose release never arrives would keep the pointer and shut out
        // later touches.
        finger.reset();
    }
};

// When a step throws, impl_ is already built, so whatever has been created by then is released by
// its members.
Window::Window(const WindowOptions& options) : impl_(std::make_unique<Impl>(options.hidden)) {
    Impl& d = *impl_;
    // At least 1 by 1, so Letterbox has a real aspect to divide by.
    d.aspect = glm::max(options.size, glm::ivec2(1));
    d.hidden = options.hidden;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Without one, frames are drawn offscreen and copied in: the window itself needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBuffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.depthBuffer ? 8 : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.resizable && !options.hidden) flags |= SDL_WINDOW_RESIZABLE;
    d.window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    d.aspect.x, d.aspect.y, flags));
    if (!d.window && options.depthBuffer) {
        // A display without such a pixel format still gets a window, drawn through a copy.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        d.window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        d.aspect.x, d.aspect.y, flags));
    }
    if (!d.window) throw WindowError(std::string("no window: ") + SDL_GetError());
    d.context.reset(SDL_GL_CreateContext(d.window.get()));
    if (!d.context)
        throw WindowError(
            std::string(options.es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") +
            SDL_GetError());
    // The version query below asks the current context, so this has to come first.
    if (SDL_GL_MakeCurrent(d.window.get(), d.context.get()) != 0)
        throw WindowError(std::string("the OpenGL context cannot be made current: ") + SDL_GetError());
    // epoxy reports ten times the major version plus the minor: a 3.2 desktop context gives 32 and
    // is refused, an ES 3.0 context gives 30 and passes.
    if (epoxy_gl_version() < (options.es ? 30 : 33))
        throw WindowError(options.es ? "the OpenGL ES context is older than 3.0"
                                     : "the OpenGL context is older than 3.3");
    // A quarter of the asked size, but no less than 90 by 160: 540 x 960 may shrink to 135 x 240,
    // while 320 x 480 stops at 90 x 160.
    SDL_SetWindowMinimumSize(d.window.get(), std::max(d.aspect.x / 4, 90), std::max(d.aspect.y / 4, 160));
}

// Defaulted here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
Window::~Window() = default;

bool Window::hidden() const {
    return impl_->hidden;
}

const std::string& Window::videoDriver() const {
    return impl_->video.driver();
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window.get(), &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window.get(), &w, &h);
    return {w, h};
}

glm::ivec4 Window::viewport() const {
    glm::ivec2 size = drawableSize();
    glm::ivec4 fromTop = Letterbox(size, impl_->aspect);
    // GL counts rows from the bottom; the bars are even, so only the row origin flips.
    return {fromTop.x, size.y - fromTop.y - fromTop.w, fromTop.z, fromTop.w};
}

glm::ivec2 Window::aspectSize() const {
    return impl_->aspect;
}

bool Window::closeRequested() const {
    return impl_->closeRequested;
}

// Taking the request empties it, so a change is reported once. Focus lost and regained between two
// calls reports only false.
std::optional<bool> Window::TakePauseRequest() {
    return std::exchange(impl_->pauseRequest, std::nullopt);
}

void Window::PumpEvents(glm::vec2 canvasSize) {
    Impl& d = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                d.closeRequested = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) d.closeRequested = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.ReleaseEverything();
                // Losing focus or being minimised asks for a pause; the key and button release
                // above belongs to focus loss alone.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    d.pauseRequest = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    d.pauseRequest = false;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
                Input::SetPointerPosition(d.ToCanvas({e.motion.x, e.motion.y}, canvasSize));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // SDL also makes mouse clicks out of touches; taking them too would press twice
                // for one tap.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                // SDL counts left, middle, right, while Input takes 0 for left, 1 for right and 2
                // for middle. Other buttons are dropped.
                int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                             : e.button.button == SDL_BUTTON_RIGHT  ? 1
                             : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
                if (button < 0) break;
                // The position goes first, so the press happens where the click was even if no
                // motion event came before it.
                Input::SetPointerPosition(d.ToCanvas({e.button.x, e.button.y}, canvasSize));
                Input::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger down claims the pointer, and events of other fingers are
                // skipped until it lifts. A second finger already resting on the screen does not
                // take over then, as only a new touch claims it.
                if (e.type == SDL_FINGERDOWN && !d.finger) d.finger = e.tfinger.fingerId;
                if (!d.finger || *d.finger != e.tfinger.fingerId) break;
                // SDL gives touch positions as fractions of the window, so 0.5 across a window 540
                // wide becomes 270 before the canvas conversion.
                glm::vec2 size = glm::vec2(windowSize());
                glm::vec2 point = d.ToCanvas({e.tfinger.x * size.x, e.tfinger.y * size.y}, canvasSize);
                if (e.type == SDL_FINGERMOTION) {
                    Input::SetPointerPosition(point);
                } else {
                    Input::SetPointer(point, e.type == SDL_FINGERDOWN);
                    if (e.type == SDL_FINGERUP) d.finger.reset();
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Key repeats of a held key are skipped, so Input sees one press until the
                // release.
                if (e.key.repeat) break;
                std::string name = KeyName(e.key.keysym.sym);
                if (name.empty()) break;
                if (e.type == SDL_KEYDOWN) {
                    // Remembered so that ReleaseEverything can let the key go if focus is lost
                    // before its key-up.
                    d.keysHeld.insert(name);
                    Input::PressKey(name);
                } else {
                    d.keysHeld.erase(name);
                    Input::ReleaseKey(name);
                }
                break;
            }
            default:
                break;
        }
    }
}

void Window::SetSwapInterval(int vSyncCount) {
    int interval = std::clamp(vSyncCount, 0, 4);
    if (interval == impl_->swapInterval) return;
    // Stored whether or not the driver accepts it, so a driver that refuses is not asked again for
    // the same value.
    impl_->swapInterval = interval;
    SDL_GL_SetSwapInterval(interval);
}

void Window::Swap() {
    SDL_GL_SwapWindow(impl_->window.get());
}

// Compares the two shapes and shrinks the side that has too much. For 1000 x 1000 with aspect 540
// x 960, wide is 960000 and tall 540000, so the width becomes 540000 / 960 = 562 and the result is
// (219, 0, 562, 1000).
glm::ivec4 Window::Letterbox(glm::ivec2 outer, glm::ivec2 aspect) {
    // Without a usable size or aspect the whole outer area is returned without bars, which also
    // keeps zero out of the divisions below.
    if (outer.x <= 0 || outer.y <= 0 || aspect.x <= 0 || aspect.y <= 0)
        return {0, 0, std::max(outer.x, 0), std::max(outer.y, 0)};
    // Integer cross-multiplication keeps an exact fit exact (540 x 960 in 1080 x 1920).
    long long wide = static_cast<long long>(outer.x) * aspect.y,
              tall = static_cast<long long>(outer.y) * aspect.x;
    int w = outer.x, h = outer.y;
    // The floor of 1 matters for tiny windows: 1 x 1 with aspect 540 x 960 would otherwise round
    // to a width of 0.
    if (wide > tall)
        w = std::max(1, static_cast<int>(tall / aspect.y));
    else if (tall > wide)
        h = std::max(1, static_cast<int>(wide / aspect.x));
    // An odd remainder leaves the extra unit on the right or at the bottom: 81 spare rows become
    // 40 above and 41 below.
    return {(outer.x - w) / 2, (outer.y - h) / 2, w, h};
}

// With viewport (219, 0, 562, 1000) and a 1080 x 1920 canvas, the point (500, 500) is halfway on
// both axes and becomes (540, 960). Nothing is clamped, so a point on the left bar gets a negative
// x.
glm::vec2 Window::WindowToCanvas(glm::vec2 point, glm::ivec4 viewport, glm::vec2 canvasSize) {
    if (viewport.z <= 0 || viewport.w <= 0) return {0.0f, 0.0f};
    glm::vec2 local = (point - glm::vec2(viewport.x, viewport.y)) / glm::vec2(viewport.z, viewport.w);
    return local * canvasSize;
}

std::string Window::KeyName(int keycode) {
    switch (keycode) {
        case SDLK_SPACE:
            return "space";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "return";
        case SDLK_AC_BACK:
            return "escape";  // a phone's back button
        default:
            break;
    }
    // Keypad 1 to 9 have consecutive codes, so keypad 3 becomes '1' + 2, which is '3'. Keypad 0
    // comes after 9 in SDL's order and needs its own line.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        return std::string(1, static_cast<char>('1' + (keycode - SDLK_KP_1)));
    if (keycode == SDLK_KP_0) return "0";
    const char* name = SDL_GetKeyName(static_cast<SDL_Keycode>(keycode));
    if (!name || !*name) return {};
    std::string text(name);
    // The unsigned char parameter matters: SDL's names are UTF-8, and tolower is undefined for
    // negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
