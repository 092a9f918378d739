#pragma once

#include "platform/resources/ObjectTemplate.h"

// One template of a unit, and whether it may be drawn at random once the ordered run is over.
struct PrefabsAndRandomizable {
    bool isRandomizable = true;
    TemplateRef prefab;

    void Fields(FieldVisitor& visit) {
        visit("isRandomizable", isRandomizable);
        visit("prefab", prefab);
    }
};
