#include "level/LevelScript.h"

#include "platform/core/Log.h"
#include "session/LevelManager.h"
#include "themes/ThemeList.h"

void LevelScript::Start() {
    currentTheme = LevelManager::Instance()->GetLevelTheme();
    currentTheme->GetThemeList();
    if (!_levelIsDone)
        Log::Warning("level \"" + name() + "\" is not ready-made and this build cannot generate tracks yet");
}
