/*
 * Sets the process-wide state a game scene starts from, including stored settings, registered
 * types, resource folders and haptic counts, and loads the scene last so that it finds all of this
 * in place.
 */
#include "tests/support/GameScene.h"

#include "app/common/GameTypes.h"
#include "platform/device/Haptics.h"
#include "platform/resources/Resources.h"

void RegisterGameTypesOnce() {
    static bool registered = false;
    if (!registered) RegisterGameTypes();
    registered = true;
}

GameScene::GameScene(const std::string& scenePath, std::function<void(Settings&)> prepare) {
    if (prepare) prepare(settings());
    RegisterGameTypesOnce();
    Resources::SetRoot(GameResourceRoot());
    Resources::SetExtraRoots({TestResourceRoot()});
    Haptics::SetEnabled(true);
    Haptics::ResetCounts();
    GameManager::CanPlay = false;
    engine().LoadScene(scenePath);
}
