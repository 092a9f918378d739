#pragma once

#include "platform/core/Component.h"

// Keeps level with the player along the track.
class FollowZ : public Component {
public:
    Ref<GameObject> player;

    void Update() override {
        glm::vec3 own = transform().position();
        transform().SetPosition(glm::vec3(own.x, own.y, player->transform().position().z));
    }

    void Fields(FieldVisitor& visit) override { visit("player", player); }
};
