#pragma once

#include "platform/core/Component.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"

// The player's speed lines: they stream while the racer runs forward faster than 10 m/s.
class ParticleController : public Component {
public:
    static constexpr float kSpeedLinesAbove = 10.0f;

    Ref<Rigidbody> rb;
    Ref<ParticleSystem> speedLines;

    void Start() override;
    void FixedUpdate() override;
};
