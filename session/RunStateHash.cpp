/*
 * Feeds game state into the hash at chosen moments. ForRun returns a closure that keeps a Watch
 * from frame to frame, starts it anew for each level instance and calls Fold once when that
 * level's race ends; the end of the run calls Fold directly, whatever the Watch holds.
 */
#include "session/RunStateHash.h"

#include <memory>

#include "level/LevelScript.h"
#include "platform/core/Scene.h"
#include "platform/core/StateHash.h"
#include "platform/settings/Settings.h"
#include "racers/CharacterBehaviour.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/UIManager.h"

namespace {

struct Watch {
    Ref<LevelScript> level;
    bool released = false;  // the racers of this level have been let go
    bool ended = false;
};

bool RaceEnded() {
    Ref<GameManager> game = GameManager::I();
    Ref<UIManager> ui = UIManager::Instance();
    return (game && game->isWin) || (ui && ui->_failUI && ui->_failUI->activeInHierarchy());
}

}  // namespace

void RunStateHash::Fold(Scene& scene, StateHash& hash) {
    hash.Add(LevelManager::LevelCount);
    for (CharacterBehaviour* racer : scene.FindObjectsOfType<CharacterBehaviour>()) {
        hash.Add(racer->transform().position());
        hash.Add(racer->transform().rotation());
        // A racer without a main body adds a zero velocity, so every racer contributes the same
        // number of values.
        hash.Add(racer->mainRb ? racer->mainRb->velocity() : glm::vec3(0.0f));
    }
    const Settings& settings = Settings::Active();
    for (const Settings::Entry& entry : settings.Entries()) {
        hash.Add(entry.key);
        if (entry.kind == Settings::Kind::Int)
            hash.Add(settings.GetInt(entry.key));
        else
            hash.Add(settings.GetFloat(entry.key));
    }
}

GameRunner::StateWatchStep RunStateHash::ForRun() {
    auto watch = std::make_shared<Watch>();
    return [watch](Scene& scene, StateHash& hash, bool runEnds) {
        if (runEnds) {
            Fold(scene, hash);
            return;
        }
        LevelScript* level = LevelManager::_currentLevel.get();
        if (!level) return;
        if (watch->level != level) *watch = Watch{level};
        // The flag stays set for the level, so the end of the race is still noticed if CanPlay is
        // false by then.
        if (GameManager::CanPlay) watch->released = true;
        if (!watch->released || watch->ended || !RaceEnded()) return;
        watch->ended = true;
        Fold(scene, hash);
    };
}
