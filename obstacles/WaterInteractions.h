#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

// Marks a water section. An oar entering it needs nothing from the water: the splashes come
// from the racer's own effects and the push from the oar.
class WaterInteractions : public Component {
public:
    Ref<GameObject> obj;

    void Start() override { obj = gameObject(); }

    void Fields(FieldVisitor& visit) override { visit("obj", obj); }
};
