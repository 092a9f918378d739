#pragma once

// Registers the level construction component types and the level generator's asset kinds
// (units, modules, patterns) under their data names. Calling it again is harmless.
void RegisterLevelTypes();
