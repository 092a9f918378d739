/*
 * Eases the main camera toward a goal point and rotation derived from the target. Start looks the
 * camera up once; Update and FixedUpdate then run the same follow step, which does nothing until
 * both target and camera exist. Those two references are static, so every instance shares them.
 */
#include "session/CameraManager.h"

#include <algorithm>

#include "platform/core/Scene.h"

void CameraManager::Start() {
    _cam = Engine::Current().scene().FindWithTag("MainCamera");
}

void CameraManager::Update() {
    Follow();
}
void CameraManager::FixedUpdate() {
    Follow();
}

void CameraManager::SetTarget(GameObject* tr, GameObject* lookAtTarget) {
    _target = tr;
    // Passing null keeps the previous look-at target.
    if (lookAtTarget) _lookAtTarget = lookAtTarget;
}

void CameraManager::Follow() {
    if (!_target || !_cam) return;
    Transform& target = _target->transform();
    Transform& cam = _cam->transform();
    glm::vec3 p = target.position();
    glm::vec3 goal = _makeCamChildOfTarget ? p + _offset.x * target.right() + _offset.y * target.up() +
                                                 _offset.z * target.forward()
                                           : p + _offset;
    if (_followWithXOffset) goal.x = _xValue;

    // The factors are used as they stand, once per frame and once per physics step.
    float along = std::clamp(_followSpeed, 0.0f, 1.0f);
    // With the default 6 the clamp gives 1, so the camera reaches the goal height in one call.
    float vertical = std::clamp(_followSpeedy, 0.0f, 1.0f);
    glm::vec3 c = cam.position();
    cam.SetPosition(glm::vec3(c.x + (goal.x - c.x) * along, c.y + (goal.y - c.y) * vertical,
                              c.z + (goal.z - c.z) * along));

    glm::quat lookAt = cam.rotation();
    if (_camChildForData) {
        _camChildForData->transform().LookAt(p);
        lookAt = _camChildForData->transform().rotation();
    }
    glm::vec3 euler = _camRotation;
    if (_makeCamChildOfTarget) euler.y += target.eulerAngles().y;
    glm::quat base = Transform::EulerToQuat(euler);
    // A quaternion and its negation are the same rotation; flipping the sign on a negative dot
    // blends along the shorter arc.
    glm::quat desired = glm::normalize(glm::lerp(base, glm::dot(base, lookAt) < 0.0f ? -lookAt : lookAt,
                                                 std::clamp(_lookAtValue, 0.0f, 1.0f)));
    cam.SetRotation(Transform::RotateTowards(cam.rotation(), desired, _rotateSpeed));
}
