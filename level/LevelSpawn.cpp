/*
 * Lays out playerCount copies of the level template along the x axis at start and gives the later
 * copies a bot, whose child 2 is handed to TacManager.
 */
#include "level/LevelSpawn.h"

#include "core/AuthoredBounds.h"
#include "level/LevelScript.h"
#include "platform/resources/Resources.h"
#include "session/TacManager.h"

void LevelSpawn::Start() {
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    playerCount = WithinAuthoredBounds(playerCount, 0, kMaxPlayerCount,
                                       AuthoredAt(sourceFile(), "LevelSpawn.playerCount"));
    for (int i = 0; i < playerCount; ++i) {
        Instantiate(level, glm::vec3(offset * static_cast<float>(i), 0.0f, 0.0f), noRotation);
        // Copy 0 gets no bot: with playerCount 3 and offset 10, levels stand at x = 0, 10 and 20,
        // bots at x = 10 and 20.
        if (i < 1) continue;
        GameObject* bot =
            Instantiate(enemy, glm::vec3(offset * static_cast<float>(i), 0.75f, 5.5f), noRotation);
        TacManager::Instance()->AddTrans(bot->transform().GetChild(2)->gameObject());
    }
}
