/*
 * Ties a pool name to its list of section templates and exposes both to a field visitor.
 */
#pragma once

#include <vector>

#include "level/PoolName.h"
#include "platform/resources/ObjectTemplate.h"

// One named pool of section templates.
struct Pool_Procedural {
    PoolName name = PoolName::PoolTypeA;
    std::vector<TemplateRef> Objects;

    void Fields(FieldVisitor& visit) {
        visit("name", name);
        visit("Objects", Objects);
    }
};
