/*
 * Keeps one process-wide record of the pointer, mouse buttons and keys, and turns changes in it
 * into button clicks. Each fed event is compared with what is already held, and only a real change
 * sets a down or up flag. BeginFrame clears those flags but not the held state, so Process has to
 * run before the next BeginFrame or it misses them. Hit testing walks the scene from its roots,
 * and the button found on a press stays in the record until the release decides whether it is
 * clicked.
 */
#include "platform/ui/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"

namespace {
constexpr int kMouseButtons = 3;

struct InputState {
    glm::vec2 pointer{0.0f};
    glm::vec2 canvasSize{1080.0f, 1920.0f};
    std::array<bool, kMouseButtons> held{};
    std::array<bool, kMouseButtons> down{};
    std::array<bool, kMouseButtons> up{};
    std::set<std::string, std::less<>> keysHeld, keysDown, keysUp;
    Ref<Button> pressed;
};

// Built on the first call, so code running during static initialisation can use it too.
InputState& State() {
    static InputState state;
    return state;
}

// The feeding calls, the queries and the shortcut lookup all go through here, so "Space" and
// "space" meet as one key. The unsigned char parameter matters: tolower is undefined for negative
// char values.
std::string KeyName(std::string_view key) {
    std::string name(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Guards the array indexing: queries for other buttons answer false and events for them are
// dropped.
bool ValidButton(int button) {
    return button >= 0 && button < kMouseButtons;
}

// Visits a parent before its children and siblings in index order. Returning early skips the
// object together with everything below it.
template <class Visit>
void VisitRaycastable(const GameObject& object, Visit& visit) {
    if (!object.activeInHierarchy() || object.destroyPending()) return;
    // A group that lets raycasts through does so for its whole subtree.
    for (const CanvasGroup* group : object.GetComponents<CanvasGroup>())
        if (group->enabled() && !group->blocksRaycasts) return;
    visit(object);
    for (size_t i = 0; i < object.childCount(); ++i) VisitRaycastable(*object.child(i), visit);
}

// The first enabled Image decides alone, so a Button beside an Image with raycastTarget false is
// not hit itself. Buttons count only when no Image is enabled.
bool IsRaycastTarget(const GameObject& object) {
    if (!object.GetComponent<RectElement>()) return false;
    for (const Image* image : object.GetComponents<Image>())
        if (image->enabled()) return image->raycastTarget;
    for (const Button* button : object.GetComponents<Button>())
        if (button->enabled()) return true;
    return false;
}
}  // namespace

glm::vec2 Input::pointerPosition() {
    return State().pointer;
}

glm::vec2 Input::canvasSize() {
    return State().canvasSize;
}

void Input::SetCanvasSize(glm::vec2 size) {
    State().canvasSize = size;
}

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && State().down[button];
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && State().held[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && State().up[button];
}

bool Input::GetKeyDown(std::string_view key) {
    return State().keysDown.contains(KeyName(key));
}
bool Input::GetKey(std::string_view key) {
    return State().keysHeld.contains(KeyName(key));
}
bool Input::GetKeyUp(std::string_view key) {
    return State().keysUp.contains(KeyName(key));
}

void Input::BeginFrame() {
    InputState& state = State();
    state.down.fill(false);
    state.up.fill(false);
    state.keysDown.clear();
    state.keysUp.clear();
}

void Input::PressKey(std::string_view key) {
    InputState& state = State();
    // A repeated press of a held key inserts nothing and so gives no second "down".
    if (state.keysHeld.insert(KeyName(key)).second) state.keysDown.insert(KeyName(key));
}

void Input::ReleaseKey(std::string_view key) {
    InputState& state = State();
    if (state.keysHeld.erase(KeyName(key)) > 0) state.keysUp.insert(KeyName(key));
}

void Input::SetPointer(glm::vec2 position, bool down) {
    SetPointerPosition(position);
    SetMouseButton(0, down);
}

void Input::SetPointerPosition(glm::vec2 position) {
    State().pointer = position;
}

void Input::SetMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    InputState& state = State();
    if (state.held[button] == down) return;
    state.held[button] = down;
    (down ? state.down : state.up)[button] = true;
}

void Input::Reset() {
    InputState& state = State();
    // Must come before the record is replaced, since the reference to the pressed button is lost
    // with it.
    if (Button* pressed = state.pressed.get()) pressed->pressed_ = false;
    glm::vec2 canvasSize = state.canvasSize;
    state = InputState{};
    state.canvasSize = canvasSize;
}

// Each match overwrites the one before, so the walk cannot stop at the first hit: the last one is
// on top.
GameObject* UiEvents::Raycast(const Scene& scene, glm::vec2 canvasSize, glm::vec2 point) {
    const GameObject* hit = nullptr;
    auto visit = [&](const GameObject& object) {
        if (IsRaycastTarget(object) && object.GetComponent<RectElement>()->Contains(point, canvasSize))
            hit = &object;
    };
    for (const auto& root : scene.roots()) VisitRaycastable(*root, visit);
    return const_cast<GameObject*>(hit);
}

Button* UiEvents::ButtonAt(const Scene& scene, glm::vec2 canvasSize, glm::vec2 point) {
    GameObject* hit = Raycast(scene, canvasSize, point);
    // The search ends at the first active, enabled button going up. If that one is not
    // interactable the result is null, even when a button further up could be clicked.
    for (GameObject* o = hit; o; o = o->parent())
        for (Button* button : o->GetComponents<Button>())
            if (button->isActiveAndEnabled()) return button->IsInteractable() ? button : nullptr;
    return nullptr;
}

Button* UiEvents::pressedButton() {
    return State().pressed.get();
}

void UiEvents::Process(Scene& scene) {
    Process(scene, State().canvasSize);
}

void UiEvents::Process(Scene& scene, glm::vec2 canvasSize) {
    InputState& state = State();
    if (!state.keysDown.empty()) {
        // Collected first: a click may show, hide or destroy buttons.
        std::vector<Ref<Button>> shortcuts;
        for (Component* component : scene.components())
            if (auto* button = dynamic_cast<Button*>(component); button && button->IsInteractable())
                for (const std::string& key : button->keys)
                    if (state.keysDown.contains(KeyName(key))) {
                        shortcuts.emplace_back(button);
                        break;
                    }
        // The reference is tested again right before each click, because an earlier click in this
        // loop may have destroyed the button.
        for (const Ref<Button>& button : shortcuts)
            if (button) button->Click();
    }
    glm::vec2 point = state.pointer;
    if (state.down[0]) {
        // Takes the pressed look off the old button before the record moves on to the new one,
        // which may be null.
        if (Button* previous = state.pressed.get()) previous->pressed_ = false;
        state.pressed = ButtonAt(scene, canvasSize, point);
    }
    Button* pressed = state.pressed.get();
    if (!pressed) return;
    // Dragging off the button shows it released; coming back shows it pressed again.
    bool over = ButtonAt(scene, canvasSize, point) == pressed;
    pressed->pressed_ = state.held[0] && over;
    // A press and release fed in one frame still click: down and up are both set while held is
    // already false. The record is cleared before Click, so a handler that asks for
    // pressedButton() gets null.
    if (state.up[0]) {
        state.pressed = nullptr;
        if (over) pressed->Click();
    }
}
