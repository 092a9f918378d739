/*
 * Enters two component types in the shared registry; each name is a plain string paired by hand
 * with its member function, so renaming one leaves the other.
 */
#include "platform/animation/RegisterAnimationTypes.h"

#include "platform/animation/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/particles/ParticleSystem.h"

void RegisterAnimationTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<Animator>("Animator").Method("Play", &Animator::Play);
    registry.Register<ParticleSystem>("ParticleSystem")
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("SetEmission", &ParticleSystem::SetEmission);
}
