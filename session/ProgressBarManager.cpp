#include "session/ProgressBarManager.h"

#include <algorithm>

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

void ProgressBarManager::Update() {
    if (!_calculateProgress) return;
    glm::vec3 start = _start->transform().position();
    if (gameEnd) {
        _calculateProgress = false;
        _mid->transform().SetPosition(start);
        _fill->SetFillAmount(1.0f);
        return;
    }
    float d = glm::distance(_inGameEnd->transform().position(), _ingameMid->transform().position());
    float r = totalDis > 0.0f ? d / totalDis : 0.0f;
    _mid->transform().SetPosition(start + std::clamp(r, 0.0f, 1.0f) * (_end->transform().position() - start));
    _fill->SetFillAmount(1.0f - r);
}

void ProgressBarManager::SetBeforeGameProgressBar() {
    int level = LevelManager::LevelCount;
    int checks = static_cast<int>(_checks.size());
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
