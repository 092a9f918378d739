#pragma once

#include "platform/core/Component.h"

class RuntimeCircleClipper;

// Switches a dig brush on and keeps its anchor on a target, so that the brush carves a path
// wherever the target goes.
class DigLayerScript : public Component {
public:
    Ref<RuntimeCircleClipper> clipper;
    Ref<GameObject> Anchor;
    Ref<GameObject> _target;
    bool CanCalculate = false;

    void Fields(FieldVisitor& visit) override;
    // The layer stands on its own in the scene from its first frame, where it was placed. It still
    // belongs to the object it was placed under (its section): when that is destroyed with its
    // level, the layer stops and goes too.
    void Start() override;
    void Update() override;

    void StartLayer(GameObject* target);
    void EndLayer();

private:
    Ref<GameObject> placedUnder_;
    bool placed_ = false;
};
