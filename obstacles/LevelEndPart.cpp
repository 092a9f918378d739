#include "obstacles/LevelEndPart.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "session/LevelManager.h"

void LevelEndPart::Start() {
    thisLevel = LevelManager::_currentLevel;
}

void LevelEndPart::CharFinishedGame(Collider& other) {
    CharacterBehaviour* racer = other.gameObject()->GetComponent<CharacterBehaviour>();
    if (!racer) return;
    if (!thisLevel) thisLevel = LevelManager::_currentLevel;  // a finish built after the level started
    std::vector<Ref<CharacterBehaviour>>& finished = thisLevel->finishedChars;
    if (std::find(finished.begin(), finished.end(), racer) != finished.end()) return;
    finished.emplace_back(racer);
    // A finish built without its end object still gives every racer its place.
    if (finished.size() == 1) {
        if (EndObject)
            EndObject->SetActive(true);
        else
            Log::Error("LevelEndPart on \"" + name() + "\": EndObject is not set");
    }
    racer->FinishRace(static_cast<int>(finished.size()));
}
