#include "racers/SpeedBosstTrigger.h"

#include <algorithm>

#include "platform/physics/Collider.h"

int SpeedBosstTrigger::Contacts(const Collider& other) const {
    int contacts = 0;
    if (CompareTag("shoe") && other.CompareTag("ground")) ++contacts;
    if (CompareTag("shoe") && other.CompareTag("log")) ++contacts;
    if (CompareTag("oar") && other.CompareTag("Water")) ++contacts;
    return contacts;
}

void SpeedBosstTrigger::OnTriggerEnter(Collider& other) {
    if (int contacts = Contacts(other)) {
        script->count += static_cast<float>(contacts);
        held_ += contacts;
    }
}

void SpeedBosstTrigger::OnTriggerExit(Collider& other) {
    if (int contacts = Contacts(other)) {
        script->count -= static_cast<float>(contacts);
        held_ = std::max(0, held_ - contacts);
    }
}

// A shoe put away while it is down never hears its contact end (a switched-off collider gets no
// leave), so it takes its contacts back itself: the held speed must not outlast the shoes. Kept,
// it set the forward speed to 15 against the leaning face of a climbing wall and threw a racer
// that had just taken the pickaxe 20 m up.
void SpeedBosstTrigger::OnDisable() {
    if (held_ > 0 && script) script->count = std::max(0.0f, script->count - static_cast<float>(held_));
    held_ = 0;
}
