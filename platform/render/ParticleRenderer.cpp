/*
 * Turns a particle's age into an alpha factor, and builds the soft dot texture and the material
 * showing it on first use; later calls hand out the same two objects.
 */
#include "platform/render/ParticleRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Texture.h"

void ParticleRenderer::Fields(FieldVisitor& visit) {
    visit("material", material);
    visit("fadeOut", fadeOut);
    visit("fadeOutPart", fadeOutPart);
}

float ParticleRenderer::FadeAt(float age, float lifetime) const {
    return fadeOut ? Fade(age, lifetime, fadeOutPart) : 1.0f;
}

float ParticleRenderer::Fade(float age, float lifetime, float part) {
    // Without a lifetime there is no age fraction to divide out, so the particle stays opaque.
    if (lifetime <= 0.0f) return 1.0f;
    float left = 1.0f - std::clamp(age / lifetime, 0.0f, 1.0f);
    // With part 0.3, lifetime 2 and age 1.7, 0.15 of the life is left and the factor is 0.5. The
    // inner clamp keeps a part of 0 from dividing by zero.
    return std::clamp(left / std::clamp(part, 1e-3f, 1.0f), 0.0f, 1.0f);
}

std::shared_ptr<const Texture2D> ParticleRenderer::SoftDot() {
    static std::shared_ptr<const Texture2D> dot = [] {
        const int size = 64;
        auto t = std::make_shared<Texture2D>(size, size);
        std::vector<std::uint8_t> texels(static_cast<size_t>(size * size * 4));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                glm::vec2 d((static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f,
                            (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f);
                // Corners lie beyond distance 1; capping r there keeps the base of the power below
                // from going negative.
                float r = std::min(glm::length(d), 1.0f);
                float alpha = std::pow(1.0f - r, 1.5f);
                size_t i = static_cast<size_t>(y * size + x) * 4;
                texels[i] = texels[i + 1] = texels[i + 2] = 255;
                texels[i + 3] = static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
            }
        t->SetTexels(std::move(texels));
        return std::shared_ptr<const Texture2D>(t);
    }();
    return dot;
}

std::shared_ptr<const Material> ParticleRenderer::DefaultMaterial() {
    static std::shared_ptr<const Material> material = [] {
        auto m = std::make_shared<Material>("Particle");
        m->blend = BlendMode::Alpha;
        m->SetTexture("_MainTex", SoftDot());
        return std::shared_ptr<const Material>(m);
    }();
    return material;
}
