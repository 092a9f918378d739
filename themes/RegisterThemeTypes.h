#pragma once

// Registers the theme components (the theme application of every generated level, the theme
// reveal at the end of a level) under their data names. Calling it again is harmless.
void RegisterThemeTypes();
