#pragma once

#include <vector>

#include "platform/core/Component.h"

// Shows one randomly drawn variant of a section piece and hides the others.
class RandomActivator : public Component {
public:
    std::vector<Ref<GameObject>> randomizedChildObjects;

    void Start() override;

    void Fields(FieldVisitor& visit) override { visit("randomizedChildObjects", randomizedChildObjects); }
};
