#pragma once

// Registers the racer, tool and speed component types under their data names, with the methods
// scene data may bind. Calling it again is harmless.
void RegisterRacerTypes();
