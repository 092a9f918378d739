#pragma once

#include "platform/core/Component.h"
#include "racers/SpeedBoost.h"

class Collider;

// On a shoe or oar collider (tagged "shoe" or "oar"): counts its contacts with the surfaces it
// runs on into the racer's SpeedBoost.
class SpeedBosstTrigger : public Component {
public:
    Ref<SpeedBoost> script;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;

    void Fields(FieldVisitor& visit) override { visit("script", script); }

private:
    int Contacts(const Collider& other) const;

    int held_ = 0;  // the contacts this collider has added to the counter and not yet taken back
};
