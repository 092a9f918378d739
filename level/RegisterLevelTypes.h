#pragma once

// Registers the level construction component types under their data names.
void RegisterLevelTypes();
