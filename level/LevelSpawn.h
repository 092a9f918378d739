#pragma once

#include "platform/core/Component.h"
#include "platform/resources/ObjectTemplate.h"

// A simple line-up: one copy of a level template per racer side by side, with a bot on each
// copy after the first.
class LevelSpawn : public Component {
public:
    int playerCount = 0;
    TemplateRef level;
    TemplateRef enemy;
    float offset = 0.0f;

    void Start() override;

    void Fields(FieldVisitor& visit) override {
        visit("playerCount", playerCount);
        visit("level", level);
        visit("enemy", enemy);
        visit("offset", offset);
    }
};
