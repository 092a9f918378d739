#pragma once

// Registers the shared helper components (routine stopper, delayed destroy) under their data
// names. Calling it again is harmless.
void RegisterCoreTypes();
