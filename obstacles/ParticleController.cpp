/*
 * Switches a particle system's emission by the forward speed of the Rigidbody on the same object.
 * Start looks up both once, and each physics step then compares the speed with the limit.
 */
#include "obstacles/ParticleController.h"

#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {
constexpr std::string_view kSpeedLinesName = "WindlinesSpeedy 1";

// Depth first, beginning with the object itself; null when neither it nor a descendant has the
// name.
GameObject* FindBelow(GameObject& object, std::string_view name) {
    if (object.name() == name) return &object;
    for (size_t i = 0; i < object.childCount(); ++i)
        if (GameObject* found = FindBelow(*object.child(i), name)) return found;
    return nullptr;
}
}  // namespace

// The racer's own speed lines first, so that another object of the name elsewhere cannot take them.
void ParticleController::Start() {
    rb = GetComponent<Rigidbody>();
    GameObject* lines = FindBelow(*gameObject(), kSpeedLinesName);
    if (!lines) lines = gameObject()->scene().FindObjectByName(kSpeedLinesName, true);
    speedLines = lines ? lines->GetComponent<ParticleSystem>() : nullptr;
    if (!rb || !speedLines)
        Log::Warning("ParticleController on \"" + name() + "\": " +
                     (!rb ? std::string("no Rigidbody on its object")
                          : "no particle system named \"WindlinesSpeedy 1\"") +
                     "; the speed lines stay as they are");
}

void ParticleController::FixedUpdate() {
    if (!speedLines || !rb) return;
    // The signed z velocity counts, so 10 exactly or running backward at -12 leaves the lines off.
    speedLines->SetEmission(rb->velocity().z > kSpeedLinesAbove);
}
