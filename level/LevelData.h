#pragma once

#include <vector>

#include "level/MiniLevel.h"
#include "platform/resources/ObjectTemplate.h"

// A level described by pools: so many sections from each, between a start and an end.
struct LevelData {
    std::vector<MiniLevel> LevelPools;
    TemplateRef Start;
    TemplateRef End;

    void Fields(FieldVisitor& visit) {
        visit("LevelPools", LevelPools);
        visit("Start", Start);
        visit("End", End);
    }
};
