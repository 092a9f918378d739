#include "session/CameraManager.h"

void CameraManager::SetTarget(GameObject* tr, GameObject* lookAtTarget) {
    _target = tr;
    if (lookAtTarget) _lookAtTarget = lookAtTarget;
}
