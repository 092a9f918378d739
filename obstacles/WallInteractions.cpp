/*
 * Frees a wall's bricks when a hammer enters, and sets isForceActive on the ToolSwitch of a racer
 * in the push volume. The two parts share no state.
 */
#include "obstacles/WallInteractions.h"

#include "core/Sounds.h"
#include "obstacles/InteractionEffects.h"
#include "platform/physics/Rigidbody.h"
#include "racers/ToolSwitch.h"
#include "sound/SoundManager.h"

namespace {
bool HoldsPickaxe(const ToolSwitch& tools) {
    return tools.currentTool.toolType == ToolType::Pickaxe;
}
}  // namespace

void WallInteractions::Start() {
    obj = gameObject();
}

void WallInteractions::OnTriggerEnter(Collider& other) {
    if (isBroken) return;
    GameObject* parent = gameObject()->parent();
    // A wall under a "climb" parent is for climbing, so hammers leave its bricks fixed.
    if (parent && parent->CompareTag("climb")) return;
    if (!other.CompareTag("hammer")) return;
    for (Rigidbody* brick : obj->GetComponentsInChildren<Rigidbody>()) brick->SetKinematic(false);
    // A bot's hammer frees the bricks too, but leaves the wall for the player's own hit and sound.
    if (InteractionEffects::IsPlayersTool(other)) {
        SoundManager::I()->PlaySound(Sounds::HammerWall, -1);
        isBroken = true;
    }
}

void WallInteractions::AxeForwardActivatorTriggerEnter(Collider& other) {
    ToolSwitch* tools = other.GetComponent<ToolSwitch>();
    // Entering without the pickaxe leaves the flag as it was.
    if (tools && HoldsPickaxe(*tools)) tools->isForceActive = true;
}

void WallInteractions::AxeForwardActivatorTriggerStay(Collider& other) {
    // Rewritten on each stay call, so changing tools inside the volume switches the push on or off
    // without leaving it.
    if (ToolSwitch* tools = other.GetComponent<ToolSwitch>()) tools->isForceActive = HoldsPickaxe(*tools);
}

void WallInteractions::AxeForwardActivatorTriggerExit(Collider& other) {
    if (ToolSwitch* tools = other.GetComponent<ToolSwitch>()) tools->isForceActive = false;
}
