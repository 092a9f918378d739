#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

class Scene;

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The scene's sky and fog. The renderer reads the first enabled one of the scene.
//
// Colours can come from shared materials, so a theme's palette reaches them like any other
// material colour: skyMaterial (shader "Sky": "_ColorLow" at the horizon, "_ColorHigh"
// overhead), fogMaterial ("_Color" is the distance fog's colour) and heightFogMaterial
// ("_Color" of the ground height fog). Without a material the colour fields below are used.
//
// Distance fog: Linear blends from fogStartDistance to fogEndDistance; the exponential modes
// use fogDensity. Ground height fog: a mist lying on the low ground, thickest below
// heightFogHeight (world y) and thinning upwards over heightFogFalloff metres; heightFogDensity
// (0..1) is its strength at the bottom, reached with distance (about two thirds of it at
// heightFogDistance metres), so the ground near the camera stays clear.
class RenderSettings : public Component {
public:
    MaterialRef skyMaterial;
    glm::vec4 skyColorLow{0.98f, 0.86f, 0.74f, 1.0f};
    glm::vec4 skyColorHigh{0.36f, 0.62f, 0.93f, 1.0f};

    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    MaterialRef fogMaterial;
    glm::vec4 fogColor{0.93f, 0.85f, 0.8f, 1.0f};
    float fogStartDistance = 40.0f;
    float fogEndDistance = 160.0f;
    float fogDensity = 0.01f;

    bool heightFog = true;
    MaterialRef heightFogMaterial;
    glm::vec4 heightFogColor{0.85f, 0.9f, 0.95f, 1.0f};
    float heightFogHeight = -1.0f;
    float heightFogFalloff = 4.0f;
    float heightFogDensity = 0.8f;
    float heightFogDistance = 40.0f;

    void Fields(FieldVisitor& visit) override;

    // A theme switches the sky this way.
    void SetSkyMaterial(MaterialRef material) { skyMaterial = std::move(material); }

    // The colours in effect now (from the materials when set).
    glm::vec4 SkyLow() const;
    glm::vec4 SkyHigh() const;
    glm::vec4 FogColor() const;
    glm::vec4 HeightFogColor() const;
    // How much of the fog colour a point this far from the camera takes, 0..1.
    float FogAmount(float distance) const;
    // How much of the height fog colour a point at this world height and distance takes, 0..1.
    float HeightFogAmount(float worldY, float distance) const;

    // The scene's first enabled one, or null (then there is no fog and a default sky).
    static RenderSettings* In(const Scene& scene);
    static RenderSettings* Active();
};

template <>
struct EnumNames<FogMode> {
    static std::vector<std::string> Get() { return {"Linear", "Exponential", "ExponentialSquared"}; }
};
