/*
 * Owns the window, the renderer and the UI drawing, and runs the display's share of each frame.
 * Open builds them in order of dependence, or returns null when the game is to run without a
 * display. PumpInput passes window events and pause requests on, Render draws the frame and writes
 * the screenshots that are due, and Pace sleeps until the next frame's slot. The list of pending
 * screenshots decides which way a frame is drawn, and whether a hidden window draws at all.
 */
#include "platform/window/GameDisplay.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/app/AppPause.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ImageFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiRenderer.h"
#include "platform/window/FramePacer.h"
#include "platform/window/Window.h"

namespace {
// What a target frame rate of -1 (the platform's default) paces to without vertical sync.
constexpr double kDefaultFrameRate = 60.0;
}  // namespace

// The members depend on each other in the order they are declared: the renderer needs the window's
// context, and the renderer's overlay pass holds a raw pointer to ui.
struct GameDisplay::Impl {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<ActiveRenderer> active;
    std::unique_ptr<UiRenderer> ui;
    // Shots not yet attempted; WriteDueScreenshots takes them out.
    std::vector<Options::Screenshot> pending;
    // The latest time asked for, 0 without screenshots. It stays the same as pending empties.
    double lastShot = 0.0;
    FramePacer pacer;

    // Also runs when Open fails halfway, where some of these pointers are still null and resetting
    // them does nothing.
    ~Impl() {
        // The renderer's device objects go while the window's context is still there.
        ui.reset();
        active.reset();
        renderer.reset();
        window.reset();
    }

    // The small tolerance absorbs rounding in a clock summed from steps: ten steps of 0.1 add up
    // to slightly less than 1.0, and a shot at 1.0 must still be due on that frame.
    bool ScreenshotDue(const FrameClock& clock) const {
        return std::any_of(pending.begin(), pending.end(),
                           [&](const Options::Screenshot& s) { return clock.unscaledTime + 1e-9 >= s.at; });
    }

    void WriteDueScreenshots(const FrameClock& clock) {
        if (!ScreenshotDue(clock)) return;
        // One read serves all the shots due now. The frame must have been rendered before this
        // call.
        Bitmap frame = renderer->ReadFrame();
        std::vector<Options::Screenshot> later;
        for (const Options::Screenshot& shot : pending) {
            // The exact opposite of the test in ScreenshotDue; the two have to change together.
            if (clock.unscaledTime + 1e-9 < shot.at) {
                later.push_back(shot);
                continue;
            }
            try {
                ImageFile::WritePng(shot.file, frame);
                Log::Info("screenshot at " + std::to_string(clock.unscaledTime) + " s written to " +
                          shot.file.string());
            } catch (const std::exception& e) {
                // A shot that fails is logged and not kept for later, so it is not tried again on
                // the next frame, and the other shots still get their turn.
                Log::Error(std::string("screenshot not written: ") + e.what());
            }
        }
        pending = std::move(later);
    }
};

GameDisplay::GameDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
GameDisplay::~GameDisplay() = default;

// Returns null for a headless run without screenshots, and also when no window or renderer can be
// made and no screenshots were asked for. With screenshots that failure throws a WindowError,
// since the run could not deliver them.
std::unique_ptr<GameDisplay> GameDisplay::Open(const Options& options) {
    bool shots = !options.screenshots.empty();
    if (options.headless && !shots) return nullptr;
    auto impl = std::make_unique<Impl>();
    WindowOptions window;
    window.size = {options.width, options.height};
    // A headless run with screenshots still opens a window, a hidden one, because the renderer
    // needs its context.
    window.hidden = options.headless;
    // Only a visible window is rendered into directly; headless frames go through RenderFrame and
    // its own target.
    window.depthBuffer = !options.headless;
    try {
        impl->window = std::make_unique<Window>(window);
        // Screenshots are drawn the same way as the window's frames, so a picture taken
        // headless matches what a player sees on the same device.
        impl->renderer = std::make_unique<GlRenderer>();
    } catch (const std::exception& e) {
        // Frees a window that did open when it was the renderer that failed.
        impl.reset();
        if (shots)
            throw WindowError(std::string("screenshots need a display to draw on: ") + e.what() +
                              " (run under xvfb-run for a headless machine)");
        Log::Warning(std::string("no window (") + e.what() + "): running headless");
        return nullptr;
    }
    impl->renderer->SetOutputSize({options.width, options.height});
    impl->active = std::make_unique<ActiveRenderer>(*impl->renderer);
    // The HUD is drawn over the 3D pass of every frame.
    impl->ui = std::make_unique<UiRenderer>();
    // The overlay pass keeps this plain pointer. It stays valid when impl is moved into the
    // GameDisplay, since the UiRenderer itself does not move.
    UiRenderer* ui = impl->ui.get();
    impl->renderer->AddOverlayPass([ui](OverlayContext& context, Scene& scene) { ui->Draw(context, scene); });
    impl->pending = options.screenshots;
    for (const Options::Screenshot& shot : options.screenshots)
        impl->lastShot = std::max(impl->lastShot, shot.at);
    Device::SetGraphicsDeviceName(impl->renderer->name());
    Log::Info("rendering with " + impl->renderer->name() + (options.headless ? " offscreen" : "") +
              " (video driver " + impl->window->videoDriver() + ")");
    return std::unique_ptr<GameDisplay>(new GameDisplay(std::move(impl)));
}

bool GameDisplay::windowed() const {
    return !impl_->window->hidden();
}
Renderer& GameDisplay::renderer() {
    return *impl_->renderer;
}
Window& GameDisplay::window() {
    return *impl_->window;
}
bool GameDisplay::closeRequested() const {
    return impl_->window->closeRequested();
}
std::vector<Options::Screenshot> GameDisplay::pendingScreenshots() const {
    return impl_->pending;
}
double GameDisplay::lastScreenshotTime() const {
    return impl_->lastShot;
}

void GameDisplay::PumpInput(Scene& scene) {
    if (!windowed()) return;
    glm::ivec4 viewport = impl_->window->viewport();
    glm::vec2 screen(viewport.z, viewport.w);
    // Without a canvas in the scene the size set earlier stays in force.
    glm::vec2 canvasSize = Input::canvasSize();
    if (const Canvas* canvas = scene.FindObjectOfType<Canvas>()) canvasSize = canvas->CanvasSize(screen);
    // Set before the events are pumped, so that Input and the window work with the same canvas
    // size for this frame.
    Input::SetCanvasSize(canvasSize);
    impl_->window->PumpEvents(canvasSize);
    // An empty optional means no request and leaves the pause state alone; a contained false is a
    // request too and is passed on.
    if (std::optional<bool> pause = impl_->window->TakePauseRequest()) AppPause::Set(scene, *pause);
}

void GameDisplay::Render(Scene& scene, const FrameClock& clock) {
    Impl& d = *impl_;
    if (windowed()) {
        glm::ivec4 viewport = d.window->viewport();
        if (d.ScreenshotDue(clock)) {
            // Read back from an offscreen target: pixels of a window that others cover may be
            // lost.
            if (glm::ivec2(viewport.z, viewport.w) != d.renderer->outputSize())
                d.renderer->SetOutputSize({viewport.z, viewport.w});
            // A single render serves both the file and the window: the frame is read back first
            // and then presented.
            d.renderer->RenderFrame(scene);
            d.WriteDueScreenshots(clock);
            d.renderer->Present(d.window->drawableSize(), viewport);
        } else {
            d.renderer->RenderIntoWindow(scene, d.window->drawableSize(), viewport);
        }
        // Set anew on every windowed frame, so a changed vSyncCount takes effect with this swap.
        d.window->SetSwapInterval(Device::vSyncCount());
        d.window->Swap();
        return;
    }
    // Offscreen, only the frames that are written are worth drawing.
    if (!d.ScreenshotDue(clock)) return;
    // The output size is still the one Open set from the options, as only the windowed path
    // changes it.
    d.renderer->RenderFrame(scene);
    d.WriteDueScreenshots(clock);
}

// Meant for the end of a frame. Setting the rate each time is harmless, because the pacer restarts
// its schedule only when the value differs. A target of 30 gives slots of about 33.3 ms, and 0 or
// less falls back to 60 frames per second.
void GameDisplay::Pace() {
    Impl& d = *impl_;
    int target = Device::targetFrameRate();
    // With vertical sync on, the swap waits for the display and the target rate is not used.
    d.pacer.SetRate(Device::vSyncCount() > 0 ? 0.0
                    : target > 0             ? static_cast<double>(target)
                                             : kDefaultFrameRate);
    auto wait = d.pacer.NextWait(FramePacer::Clock::now());
    // A zero wait means that the frame ran late, that pacing is off or that the schedule has just
    // started.
    if (wait > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(wait);
}
