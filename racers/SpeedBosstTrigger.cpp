#include "racers/SpeedBosstTrigger.h"

#include "platform/physics/Collider.h"

int SpeedBosstTrigger::Contacts(const Collider& other) const {
    int contacts = 0;
    if (CompareTag("shoe") && other.CompareTag("ground")) ++contacts;
    if (CompareTag("shoe") && other.CompareTag("log")) ++contacts;
    if (CompareTag("oar") && other.CompareTag("Water")) ++contacts;
    return contacts;
}

void SpeedBosstTrigger::OnTriggerEnter(Collider& other) {
    if (int contacts = Contacts(other)) script->count += static_cast<float>(contacts);
}

void SpeedBosstTrigger::OnTriggerExit(Collider& other) {
    if (int contacts = Contacts(other)) script->count -= static_cast<float>(contacts);
}
