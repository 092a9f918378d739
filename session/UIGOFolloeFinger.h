#pragma once

#include "platform/core/Component.h"

// A UI element that follows the finger while it is down.
class UIGOFolloeFinger : public Component {
public:
    Ref<GameObject> _object;
    bool falan = false;

    void Start() override;
    void Update() override;

    void Fields(FieldVisitor& visit) override { visit("_object", _object); }
};
