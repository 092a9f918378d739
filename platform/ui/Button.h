#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EventList.h"

class Input;
class UiEvents;

// A clickable UI element. Its onClick calls, bound in the scene or added in code, run when a
// press over the button is released over it, when the input script presses it, or when one of
// its keys goes down while it can be clicked (keyboard shortcuts on a desktop).
class Button : public Component {
public:
    bool interactable = true;
    EventList onClick;
    std::vector<std::string> keys;  // key names as Input knows them: "space", "1"...

    void Fields(FieldVisitor& visit) override;
    void OnDisable() override { pressed_ = false; }

    // Its own flag, every enabled CanvasGroup above it, and the object active in the hierarchy.
    bool IsInteractable() const;
    void SetInteractable(bool value) { interactable = value; }
    // Runs onClick, only while the button is interactable.
    void Click();

    // Held down by the pointer and the pointer still over it (drawn as pressed).
    bool pressed() const { return pressed_; }

private:
    friend class Input;
    friend class UiEvents;
    bool pressed_ = false;
};
