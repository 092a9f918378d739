#pragma once

#include <functional>
#include <string>

#include "level/LevelScript.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/UIManager.h"
#include "tests/support/TestEngine.h"

// The game's own main scene (or another authored scene) running on a test engine. Scenes and
// templates are looked up in the game's Resources, then in the tests' data (TestResourceRoot).
class GameScene : public TestEngine {
public:
    // The main scene's session on the ready-made test levels Level0..3 and Bonus0.
    static constexpr const char* kReadyMadeScene = "Scenes/ReadyMade";

    // `prepare` runs on the settings store before the scene loads (stored values of a "device").
    explicit GameScene(const std::string& scenePath = "Scenes/Main",
                       std::function<void(Settings&)> prepare = {});

    GameManager& game() { return *GameManager::I(); }
    LevelManager& levels() { return *LevelManager::Instance(); }
    UIManager& ui() { return *UIManager::Instance(); }
    LevelScript& level() { return *LevelManager::_currentLevel; }
    std::string levelName() { return level().gameObject()->name(); }

    // Runs frames until the session accepts the start tap; returns the real time it took.
    double RunUntilStartable(double maxSeconds = 30.0) {
        return RunUntil([this] { return game().startable; }, maxSeconds);
    }
    // Waits for the ready state, taps start and runs until the race is on.
    void StartRace() {
        RunUntilStartable();
        game().BeforeGameStartButton();
        RunFor(3);
    }
    // Wins the running race, waits for the win panel and asks to continue.
    void WinAndContinue() {
        game().WinGame();
        RunFor(3);
        game().WinToBeforeFunction();
    }
};

// Loads the game's types once per test program.
void RegisterGameTypesOnce();
