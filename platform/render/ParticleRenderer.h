#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

class Texture2D;

// How the particles of the ParticleSystem on the same object are drawn: camera-facing quads of
// the particle's size and colour, times the material's "_Color" and "_MainTex". A particle
// system without one is drawn with soft round dots.
class ParticleRenderer : public Component {
public:
    MaterialRef material;
    // Particles fade out over the last part of their life instead of vanishing at once.
    static constexpr float kFadeOutPart = 0.3f;
    bool fadeOut = true;
    float fadeOutPart = kFadeOutPart;

    void Fields(FieldVisitor& visit) override;

    // The alpha factor of a particle at this age, 0..1.
    float FadeAt(float age, float lifetime) const;
    // The same for a fade over the last `part` of the life (0..1).
    static float Fade(float age, float lifetime, float part);

    // The default material: shader "Particle", a soft round dot, alpha blended.
    static std::shared_ptr<const Material> DefaultMaterial();
    static std::shared_ptr<const Texture2D> SoftDot();
};
