/*
 * Enters five rendering components in the TypeRegistry under fixed names, and gives MeshRenderer's
 * entry the callable method SetColor; the type registered and the string naming it must stay
 * paired.
 */
#include "platform/render/RegisterRenderTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/RenderSettings.h"

void RegisterRenderTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<MeshRenderer>("MeshRenderer").Method("SetColor", &MeshRenderer::SetColor);
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<RenderSettings>("RenderSettings");
    registry.Register<ParticleRenderer>("ParticleRenderer");
}
