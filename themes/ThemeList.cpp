/*
 * Keeps the current theme's progress in the settings and hands out a random palette of the theme.
 */
#include "themes/ThemeList.h"

#include "platform/core/Random.h"
#include "platform/settings/Settings.h"

void ThemeList::GetThemeList() {
    // The fallbacks equal the values Reset stores, so a player without saved progress starts as
    // after a reset.
    levelOpenPercentage = Settings::Active().GetFloat("levelOpenPercentage", 0.0f);
    levelIndex = Settings::Active().GetInt("themeLevelIndex", 0);
}

void ThemeList::SaveThemeList() {
    // The two keys describe one theme's progress: they are stored together.
    Settings::Batch batch = Settings::Active().Begin();
    batch.SetFloat("levelOpenPercentage", levelOpenPercentage);
    batch.SetInt("themeLevelIndex", levelIndex);
    batch.Commit();
}

void ThemeList::Reset() {
    levelOpenPercentage = 0.0f;
    levelIndex = 0;
    SaveThemeList();
}

ThemeScriptable* ThemeList::GetRandomTheme() const {
    if (themeList.empty()) return nullptr;
    // Range has to leave out its upper bound: with three palettes, index 3 would make at() throw.
    // The list still owns the returned palette.
    return themeList.at(static_cast<size_t>(Random::Range(0, static_cast<int>(themeList.size())))).get();
}

std::string ThemeList::DisplayName() const {
    if (!name.empty()) return name;
    return "ThemeObjects/" + std::to_string(themeEnvironmentIndexAtResources);
}
