#pragma once

// Registers the animation and particle component types (Animator, ParticleSystem) by their data
// names, with the methods scene data may bind.
void RegisterAnimationTypes();
