#pragma once

// Registers the rendering components by their data names: MeshRenderer, Camera, Light,
// RenderSettings, ParticleRenderer.
void RegisterRenderTypes();
