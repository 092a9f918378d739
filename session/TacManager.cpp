#include "session/TacManager.h"

#include <algorithm>

#include "platform/core/Time.h"

glm::vec3 TacManager::RacerPosition(const GameObject& anchor) {
    const Transform* racer = anchor.transform().parent();
    return racer ? racer->position() : anchor.transform().position();
}

void TacManager::LateUpdate() {
    float best = -100.0f;
    GameObject* leader = _leader;
    const GameObject* holder = nullptr;  // the present leader, while it is still listed
    glm::vec3 holderPosition{0.0f};
    for (const Ref<GameObject>& anchor : Transforms) {
        if (!anchor) continue;
        glm::vec3 position = RacerPosition(*anchor);
        if (anchor.get() == _leader) {
            holder = anchor.get();
            holderPosition = position;
        }
        // Strictly greater: a tie stays with the earlier anchor, the player.
        if (position.z > best) {
            best = position.z;
            target = position;
            leader = anchor.get();
        }
    }
    // Two racers side by side would hand the lead back and forth every frame: it changes hands
    // only once the other racer is clearly ahead.
    if (holder && leader != holder && best <= holderPosition.z + leadMargin) {
        leader = _leader;
        target = holderPosition;
    }
    glm::vec3 current = Tac->transform().position();
    if (leader != _leader) {
        // The first leader of a level is taken at once; a later change of lead is a short glide.
        if (_leader) {
            _glideFrom = current;
            _glideAge = 0.0f;
        }
        _leader = leader;
    }
    glm::vec3 goal = target + offset;
    if (_glideAge < 0.0f) {
        Tac->transform().SetPosition(goal);
        return;
    }
    _glideAge += Time::unscaledDeltaTime();
    float t = std::clamp(_glideAge / std::max(leaderChangeGlide, 1e-3f), 0.0f, 1.0f);
    float eased = 1.0f - (1.0f - t) * (1.0f - t);
    Tac->transform().SetPosition(_glideFrom + eased * (goal - _glideFrom));
    if (t >= 1.0f) _glideAge = -1.0f;
}
