#include "session/FinishCelebration.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "pooling/ObjectPooler_Old.h"
#include "racers/PlayerBehaviour.h"
#include "session/CameraManager.h"

void FinishCelebration::Celebrate() {
    Ref<PlayerBehaviour> player = PlayerBehaviour::Instance();
    if (!player || celebrated_ == player->gameObject()) return;
    celebrated_ = player->gameObject();
    // A scene whose pooler has no confetti still gets its camera move and its win.
    try {
        ObjectPooler_Old::SpawnFromPool(ObjectType_Old::ConfettiParticle,
                                        player->transform().position() + confettiOffset,
                                        glm::quat(1, 0, 0, 0));
    } catch (const std::out_of_range& e) {
        Log::Error(std::string("FinishCelebration: no confetti: ") + e.what());
    }
    if (!cameraMoving_) StartRoutine(CameraMove());
}

// The camera leaves the follow for the move and is handed back where the follow would have it:
// the swing starts and ends at the same place relative to the target, at rest. A level built
// meanwhile sets its own target, and the move gives way to it.
Routine FinishCelebration::CameraMove() {
    Ref<GameObject> target = CameraManager::_target;
    Ref<GameObject> cam = CameraManager::_cam;
    Ref<CameraManager> follow = CameraManager::Instance();
    if (!target || !cam || !follow) co_return;
    cameraMoving_ = true;
    follow->SetTarget(nullptr, nullptr);
    Transform& camera = cam->transform();
    const glm::vec3 offset = camera.position() - target->transform().position();
    const glm::quat rotation = camera.rotation();
    const float duration = std::max(cameraMoveDuration, 0.01f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    float t = 0.0f;
    while (t < duration) {
        co_await NextFrame{};
        if (CameraManager::_target || !target || !cam) {
            cameraMoving_ = false;
            co_return;
        }
        t = std::min(t + Time::unscaledDeltaTime(), duration);
        // 0 at both ends with no speed there, 1 half way.
        float s = t < duration ? 0.5f - 0.5f * std::cos(glm::two_pi<float>() * t / duration) : 0.0f;
        glm::quat swing = glm::angleAxis(glm::radians(cameraOrbitDegrees * s), up);
        camera.SetPosition(target->transform().position() + swing * (offset * (1.0f + cameraPullBack * s)) +
                           up * (cameraRise * s));
        camera.SetRotation(swing * rotation);
    }
    cameraMoving_ = false;
    follow->SetTarget(target.get(), nullptr);
}
