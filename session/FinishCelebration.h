#pragma once

#include "core/Singleton.h"
#include "platform/core/Routine.h"

// The moment the player wins a race: a burst of confetti over the racer and a short swing of
// the camera around it, after which the camera follows as before.
class FinishCelebration : public Component {
public:
    static Ref<FinishCelebration> Instance() { return FindInstance(_instance); }

    glm::vec3 confettiOffset{0.0f, 2.2f, 1.5f};  // from the racer, where the burst opens
    float cameraMoveDuration = 1.4f;             // real seconds, out and back
    float cameraOrbitDegrees = 30.0f;            // how far the camera swings round the racer
    float cameraPullBack = 0.35f;                // share of its distance the camera backs off
    float cameraRise = 0.8f;                     // metres it rises at the widest point

    // Bursts the confetti and swings the camera, once for each racer of the player's: a
    // second call for the same finish does nothing.
    void Celebrate();
    bool cameraMoving() const { return cameraMoving_; }

    void Fields(FieldVisitor& visit) override {
        visit("confettiOffset", confettiOffset);
        visit("cameraMoveDuration", cameraMoveDuration);
        visit("cameraOrbitDegrees", cameraOrbitDegrees);
        visit("cameraPullBack", cameraPullBack);
        visit("cameraRise", cameraRise);
    }

private:
    Routine CameraMove();

    Ref<GameObject> celebrated_;
    bool cameraMoving_ = false;
    static inline Ref<FinishCelebration> _instance;
};
