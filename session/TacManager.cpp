#include "session/TacManager.h"

#include <algorithm>

#include "platform/core/Time.h"

void TacManager::LateUpdate() {
    float best = -100.0f;
    GameObject* leader = _leader;
    for (const Ref<GameObject>& anchor : Transforms) {
        if (!anchor) continue;
        glm::vec3 position = anchor->transform().position();
        // Strictly greater: a tie stays with the earlier anchor, the player.
        if (position.z > best) {
            best = position.z;
            target = position;
            leader = anchor.get();
        }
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
