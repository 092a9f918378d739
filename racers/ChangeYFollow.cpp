/*
 * Swaps the camera's vertical follow speed while the player is inside and ignores other colliders.
 */
#include "racers/ChangeYFollow.h"

#include "platform/physics/Collider.h"
#include "session/CameraManager.h"

void ChangeYFollow::Start() {
    // Overwrites any authored value; leaving restores this number.
    regularYfollow = CameraManager::Instance()->_followSpeedy;
}

void ChangeYFollow::changeYFollow(Collider& other) {
    if (other.CompareTag("Player")) CameraManager::Instance()->_followSpeedy = boostedYfollow;
}

void ChangeYFollow::changeYFollowBack(Collider& other) {
    if (other.CompareTag("Player")) CameraManager::Instance()->_followSpeedy = regularYfollow;
}
