#pragma once

// Registers the dig brush, trunk, face renderer and dig layer component types under their data
// names, with the methods that event lists may bind.
void RegisterDiggingTypes();
