#pragma once

#include <string>

#include "platform/core/Fields.h"

// One visual theme with the progress the game stores for the theme that is current. Both keys
// are shared by all themes: they always describe the current one.
class ThemeList {
public:
    int themeEnvironmentIndexAtResources = 1;
    std::string skyMat;
    float levelOpenPercentage = 0.0f;
    int levelIndex = 0;

    void GetThemeList();
    void SaveThemeList();
    void Reset();

    void Fields(FieldVisitor& visit) {
        visit("themeEnvironmentIndexAtResources", themeEnvironmentIndexAtResources);
        visit("skyMat", skyMat);
        visit("levelOpenPercentage", levelOpenPercentage);
        visit("levelIndex", levelIndex);
    }
};
