#pragma once

#include "level/PoolName.h"

// How many sections to take from one pool.
struct MiniLevel {
    PoolName name = PoolName::PoolTypeA;
    int lenght = 0;

    void Fields(FieldVisitor& visit) {
        visit("name", name);
        visit("lenght", lenght);
    }
};
