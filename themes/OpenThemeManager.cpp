#include "themes/OpenThemeManager.h"

void OpenThemeManager::StartEndUI() {
    ++startEndUICount_;
}
