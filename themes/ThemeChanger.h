#pragma once

#include "core/Singleton.h"

class ThemeList;

// Applies a theme's sky, environment and colours to the scene once a level is built. The
// application itself comes with the themes work; for now the call does nothing.
class ThemeChanger : public Singleton<ThemeChanger> {
public:
    void ChangeTheme(ThemeList* newTheme);
};
