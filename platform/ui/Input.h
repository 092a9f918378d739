#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

class Button;
class GameObject;
class Scene;

// The player's input device as the game reads it: one pointer (mouse or first finger, in canvas
// units, y down) and the keyboard by key name ("space", "escape", "1".."5", "a"...; names are
// not case sensitive).
//
// The state is one static per process, because it stands for the machine's one input device.
// The platform layer feeds it in the engine's input step: BeginFrame() first, then the events of
// the frame (SDL in a window, the input script headless). "Down" and "up" are true only in the
// frame in which the change was fed.
class Input {
public:
    static glm::vec2 pointerPosition();
    // The size of the canvas the pointer is measured in (1080 x 1920 until the platform says).
    static glm::vec2 canvasSize();
    // Buttons 0 (primary / touch), 1 (secondary), 2 (middle).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKeyDown(std::string_view key);
    static bool GetKey(std::string_view key);
    static bool GetKeyUp(std::string_view key);

    // Feeding, for the platform layer.
    static void BeginFrame();
    static void PressKey(std::string_view key);
    static void ReleaseKey(std::string_view key);
    static void SetPointer(glm::vec2 position, bool down);
    static void SetPointerPosition(glm::vec2 position);
    static void SetMouseButton(int button, bool down);
    static void SetCanvasSize(glm::vec2 size);
    // Everything released and forgotten, the UI press included (tests, scene restarts); the
    // canvas size stays.
    static void Reset();
};

// The UI's share of the input step: turns pointer presses into button clicks. Call it after the
// frame's input has been fed.
//
// A press goes to the topmost raycast target under the pointer, the last one in hierarchy order
// (the order the UI is drawn in): an active element with a RectElement and an enabled Image whose
// raycastTarget is set, or an enabled Button with no Image. A subtree under a CanvasGroup with
// blocksRaycasts false is transparent to the pointer. The nearest enabled Button on the target or
// above it takes the press, when it is interactable; a target that belongs to no interactable
// button (a panel, a disabled button) swallows the press, so nothing beneath it is clicked.
// Releasing the pointer over the same button clicks it.
//
// A key that goes down clicks every button that lists it in its keys and can be clicked then
// (interactable, shown), each once, before the pointer is looked at.
class UiEvents {
public:
    static void Process(Scene& scene, glm::vec2 canvasSize);
    // On the canvas size the input device was given.
    static void Process(Scene& scene);

    static GameObject* Raycast(const Scene& scene, glm::vec2 canvasSize, glm::vec2 point);
    // The button a press at the point would go to, or null.
    static Button* ButtonAt(const Scene& scene, glm::vec2 canvasSize, glm::vec2 point);
    // The button held down since the last pointer press, or null.
    static Button* pressedButton();
};
