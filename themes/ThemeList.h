#pragma once

#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/render/Material.h"
#include "themes/ThemeScriptable.h"

// One visual theme (its palettes, environment template and sky) with the progress the game
// stores for the theme that is current. Both keys are shared by all themes: they always describe
// the current one.
class ThemeList {
public:
    // The designer's name for the theme, used in messages.
    std::string name;
    std::vector<ThemeScriptableRef> themeList;
    int themeEnvironmentIndexAtResources = 1;
    MaterialRef skyMat;
    float levelOpenPercentage = 0.0f;
    int levelIndex = 0;

    void GetThemeList();
    void SaveThemeList();
    void Reset();
    // A palette drawn uniformly from themeList; null when the list is empty.
    ThemeScriptable* GetRandomTheme() const;
    // The name for messages: the designer's, or the environment template's.
    std::string DisplayName() const;

    void Fields(FieldVisitor& visit) {
        visit("name", name);
        visit("themeList", themeList);
        visit("themeEnvironmentIndexAtResources", themeEnvironmentIndexAtResources);
        visit("skyMat", skyMat);
        visit("levelOpenPercentage", levelOpenPercentage);
        visit("levelIndex", levelIndex);
    }
};
