#pragma once

#include <glm/glm.hpp>

#include "core/Singleton.h"
#include "platform/physics/Rigidbody.h"
#include "racers/SpeedBoost.h"

class Collider;

// A self-contained booster: a push when a contact with ground or water ends, then a short
// cooldown.
class SpeedBosst2 : public Component {
public:
    // Finds a SpeedBoost (not a SpeedBosst2) in the scene; nothing uses it.
    static Ref<SpeedBoost> Instance() { return FindInstance(_instance); }

    bool canBoost = true;
    glm::vec3 WaterspeedBoost{0.0f};
    glm::vec3 GroundspeedBoost{0.0f};
    Ref<Rigidbody> playerRb;
    RoutineHandle rotine;
    float _time = 0.0f;

    void Update() override;
    void OnTriggerExit(Collider& other) override;

    void Fields(FieldVisitor& visit) override {
        visit("canBoost", canBoost);
        visit("WaterspeedBoost", WaterspeedBoost);
        visit("GroundspeedBoost", GroundspeedBoost);
        visit("playerRb", playerRb);
        visit("_time", _time);
    }

private:
    Routine SpeedCooldownRoutine();
    static inline Ref<SpeedBoost> _instance;
};
