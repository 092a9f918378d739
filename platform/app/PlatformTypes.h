#pragma once

// Registers the engine's own component types (UI elements, animators) by their data names.
void RegisterPlatformTypes();
