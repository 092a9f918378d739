#pragma once

// Registers the sound registry and the sound player under their data names, with the methods
// scene data and the input script may call. Calling it again is harmless.
void RegisterSoundTypes();
