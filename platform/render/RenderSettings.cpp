/*
 * Answers which sky and fog colours apply and how strongly fog covers a point. Each colour getter
 * takes the named colour of its material when the material is set and has that colour, and
 * otherwise the plain field. The two amount methods limit out-of-range fields as they read them
 * and leave the stored values alone; RenderList::Build applies the same limits when it packs these
 * fields, so the two must change together.
 */
#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

void RenderSettings::Fields(FieldVisitor& visit) {
    visit("skyMaterial", skyMaterial);
    visit("skyColorLow", skyColorLow);
    visit("skyColorHigh", skyColorHigh);
    visit("fog", fog);
    visit("fogMode", fogMode);
    visit("fogMaterial", fogMaterial);
    visit("fogColor", fogColor);
    visit("fogStartDistance", fogStartDistance);
    visit("fogEndDistance", fogEndDistance);
    visit("fogDensity", fogDensity);
    visit("heightFog", heightFog);
    visit("heightFogMaterial", heightFogMaterial);
    visit("heightFogColor", heightFogColor);
    visit("heightFogHeight", heightFogHeight);
    visit("heightFogFalloff", heightFogFalloff);
    visit("heightFogDensity", heightFogDensity);
    visit("heightFogDistance", heightFogDistance);
}

glm::vec4 RenderSettings::SkyLow() const {
    return skyMaterial && skyMaterial->HasColor("_ColorLow") ? skyMaterial->GetColor("_ColorLow")
                                                             : skyColorLow;
}

glm::vec4 RenderSettings::SkyHigh() const {
    return skyMaterial && skyMaterial->HasColor("_ColorHigh") ? skyMaterial->GetColor("_ColorHigh")
                                                              : skyColorHigh;
}

glm::vec4 RenderSettings::FogColor() const {
    return fogMaterial && fogMaterial->HasColor("_Color") ? fogMaterial->GetColor("_Color") : fogColor;
}

glm::vec4 RenderSettings::HeightFogColor() const {
    return heightFogMaterial && heightFogMaterial->HasColor("_Color") ? heightFogMaterial->GetColor("_Color")
                                                                      : heightFogColor;
}

// With the default range of 40 to 160, a distance of 100 gives (100 - 40) / 120 = 0.5. With
// density 0.01, a distance of 50 gives about 0.39 in Exponential and 0.22 in ExponentialSquared,
// which starts more gently; both reach 0.63 at 100.
float RenderSettings::FogAmount(float distance) const {
    if (!fog) return 0.0f;
    distance = std::max(distance, 0.0f);
    switch (fogMode) {
        case FogMode::Linear: {
            float span = fogEndDistance - fogStartDistance;
            // A zero span is a wall of fog at the start distance rather than a division by zero.
            if (span <= 1e-6f) return distance >= fogStartDistance ? 1.0f : 0.0f;
            return std::clamp((distance - fogStartDistance) / span, 0.0f, 1.0f);
        }
        case FogMode::Exponential:
            return 1.0f - std::exp(-std::max(fogDensity, 0.0f) * distance);
        case FogMode::ExponentialSquared: {
            float d = std::max(fogDensity, 0.0f) * distance;
            return 1.0f - std::exp(-d * d);
        }
    }
    return 0.0f;
}

// Multiplies strength, thinning with height and build-up with distance. With the defaults, a point
// at height 3 and distance 40 is 4 above the fog level: 0.8 * 0.37 * 0.63 is about 0.19.
float RenderSettings::HeightFogAmount(float worldY, float distance) const {
    if (!heightFog) return 0.0f;
    float density = std::clamp(heightFogDensity, 0.0f, 1.0f);
    float falloff = std::max(heightFogFalloff, 1e-3f);
    float above = std::max(worldY - heightFogHeight, 0.0f);
    float distant = 1.0f - std::exp(-std::max(distance, 0.0f) / std::max(heightFogDistance, 1e-3f));
    return density * std::exp(-above / falloff) * distant;
}

RenderSettings* RenderSettings::In(const Scene& scene) {
    return scene.FindObjectOfType<RenderSettings>();
}

// Null both when no engine is running and when its scene has no settings.
RenderSettings* RenderSettings::Active() {
    Engine* engine = Engine::TryCurrent();
    return engine ? In(engine->scene()) : nullptr;
}
