#include "themes/ThemeChanger.h"

void ThemeChanger::ChangeTheme(ThemeList*) {}
