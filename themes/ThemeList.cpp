#include "themes/ThemeList.h"

#include "platform/settings/Settings.h"

void ThemeList::GetThemeList() {
    levelOpenPercentage = Settings::Active().GetFloat("levelOpenPercentage", 0.0f);
    levelIndex = Settings::Active().GetInt("themeLevelIndex", 0);
}

void ThemeList::SaveThemeList() {
    Settings::Active().SetFloat("levelOpenPercentage", levelOpenPercentage);
    Settings::Active().SetInt("themeLevelIndex", levelIndex);
}

void ThemeList::Reset() {
    levelOpenPercentage = 0.0f;
    levelIndex = 0;
    SaveThemeList();
}
