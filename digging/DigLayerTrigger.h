#pragma once

#include "platform/core/Component.h"

class DigLayerScript;

// Starts its dig layer on its first frame, with `trans` as the target: digging begins as soon as
// the object holding it is active.
class DigLayerTrigger : public Component {
public:
    Ref<DigLayerScript> myDigLayerScript;
    Ref<GameObject> trans;

    void Fields(FieldVisitor& visit) override {
        visit("myDigLayerScript", myDigLayerScript);
        visit("trans", trans);
    }
    void Start() override;
};
