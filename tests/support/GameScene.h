#pragma once

#include <functional>
#include <string>

#include "level/LevelScript.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/UIManager.h"
#include "tests/support/TestEngine.h"

// The game's own main scene (or another authored scene) running on a test engine.
class GameScene : public TestEngine {
public:
    // `prepare` runs on the settings store before the scene loads (stored values of a "device").
    explicit GameScene(const std::string& scenePath = "Scenes/Main", std::function<void(Settings&)> prepare = {});

    GameManager& game() { return *GameManager::I(); }
    LevelManager& levels() { return *LevelManager::Instance(); }
    UIManager& ui() { return *UIManager::Instance(); }
    LevelScript& level() { return *LevelManager::_currentLevel; }
    std::string levelName() { return level().gameObject()->name(); }

    // Runs frames until the session accepts the start tap; returns the real time it took.
    double RunUntilStartable(double maxSeconds = 30.0) {
        return RunUntil([this] { return game().startable; }, maxSeconds);
    }
};

// Loads the game's types once per test program.
void RegisterGameTypesOnce();
