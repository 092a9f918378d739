#pragma once

// Registers the platform's service components under their data names. Calling it again is
// harmless.
void RegisterServiceTypes();
