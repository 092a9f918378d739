#pragma once

// Registers the session's managers, panels and camera under their data names, with the methods
// scene data and the input script may call. Calling it again is harmless.
void RegisterSessionTypes();
