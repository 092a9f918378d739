/*
 * Ties the two theme components to their data names and exposes three OpenThemeManager methods by
 * name, so renaming a method in C++ need not change its registered string.
 */
#include "themes/RegisterThemeTypes.h"

#include "platform/core/TypeRegistry.h"
#include "themes/OpenThemeManager.h"
#include "themes/ThemeChanger.h"

void RegisterThemeTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<ThemeChanger>("ThemeChanger");
    types.Register<OpenThemeManager>("OpenThemeManager")
        .Method("StartEndUI", &OpenThemeManager::StartEndUI)
        .Method("StartToolUnlockUI", &OpenThemeManager::StartToolUnlockUI)
        .Method("CloseToolUnlockUI", &OpenThemeManager::CloseToolUnlockUI);
}
