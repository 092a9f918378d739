#include "obstacles/LogTrigger.h"

void LogTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    for (const Ref<Rigidbody>& log : logBodys) log->SetKinematic(false);
    // Back down the track, against the racers.
    for (const Ref<Rigidbody>& log : logBodys)
        log->AddForce(glm::vec3(0.0f, 0.0f, -logspeed), ForceMode::Force);
}
