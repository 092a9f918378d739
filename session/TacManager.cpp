#include "session/TacManager.h"

#include <algorithm>

#include "platform/core/Time.h"

void TacManager::Update() {
    float best = -100.0f;
    for (const Ref<GameObject>& anchor : Transforms) {
        glm::vec3 position = anchor->transform().position();
        // Strictly greater: a tie stays with the earlier anchor, the player.
        if (position.z > best) {
            best = position.z;
            target = position;
        }
    }
    float k = std::clamp(Time::deltaTime() * 20.0f, 0.0f, 1.0f);
    glm::vec3 current = Tac->transform().position();
    Tac->transform().SetPosition(current + k * (target + offset - current));
}
