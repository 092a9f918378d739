/*
 * Drives a race bar, whose marker and fill follow the distance between two in-game objects, and a
 * row of marks that shows the place in a cycle of levels. SetData has to come before each race: it
 * stores the full track distance and switches on the per-frame work, which Update switches off
 * after the frame that shows the end.
 */
#include "session/ProgressBarManager.h"

#include <algorithm>

#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"
#include "session/LevelManager.h"

void ProgressBarManager::SetData(GameObject* start, GameObject* end, GameObject* mid) {
    _fill->SetFillAmount(0.0f);
    totalDis = glm::distance(Require(start, "track start").transform().position(),
                             Require(end, "track end").transform().position());
    _inGameEnd = end;
    _ingameMid = mid;
    gameEnd = false;
    _calculateProgress = true;
}

namespace {
// The bar's anchors and marker are UI elements: they are placed on the canvas, not by their
// transforms (which UI layout ignores). Plain objects fall back to their world position.
glm::vec3 PositionOf(GameObject& object) {
    if (auto* element = object.GetComponent<RectElement>())
        return glm::vec3(element->CanvasPosition(Input::canvasSize()), 0.0f);
    return object.transform().position();
}

void MoveTo(GameObject& object, const glm::vec3& position) {
    if (auto* element = object.GetComponent<RectElement>())
        element->SetCanvasPosition(glm::vec2(position), Input::canvasSize());
    else
        object.transform().SetPosition(position);
}
}  // namespace

void ProgressBarManager::Update() {
    if (!_calculateProgress) return;
    glm::vec3 start = PositionOf(*_start);
    if (gameEnd) {
        _calculateProgress = false;
        MoveTo(*_mid, start);
        _fill->SetFillAmount(1.0f);
        return;
    }
    float d = glm::distance(_inGameEnd->transform().position(), _ingameMid->transform().position());
    // The ratio is the part still to run, so the marker travels from _end to _start: with 75 left
    // of 300 it stands a quarter of the way from _start and the fill is 0.75. A zero track length
    // counts as nothing left.
    float r = totalDis > 0.0f ? d / totalDis : 0.0f;
    MoveTo(*_mid, start + std::clamp(r, 0.0f, 1.0f) * (PositionOf(*_end) - start));
    _fill->SetFillAmount(1.0f - r);
}

void ProgressBarManager::SetBeforeGameProgressBar() {
    int level = LevelManager::LevelCount;
    int checks = static_cast<int>(_checks.size());
    // With four checks the cycle is five levels: count 7 gives 2, so checks 0 and 1 show, current
    // 2 is lit and the fill is 0.25.
    int p = level % (checks + 1);
    for (int i = 0; i < checks; ++i) {
        _checks.at(static_cast<size_t>(i))->SetActive(false);
        _currents.at(static_cast<size_t>(i))->SetActive(false);
    }
    levelFill->SetFillAmount(static_cast<float>(std::clamp(p - 1, 0, 4)) * 0.25f);
    for (int i = 0; i < p; ++i)
        if (i != 4) _checks.at(static_cast<size_t>(i))->SetActive(true);
    if (p != 4) _currents.at(static_cast<size_t>(p))->SetActive(true);
}
