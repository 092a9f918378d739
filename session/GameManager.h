#pragma once

#include <glm/glm.hpp>

#include "core/Singleton.h"
#include "level/LevelScript.h"

// Runs one play session as an endless loop of levels: opening fade, start tap, countdown, race,
// win or fail, and the return-to-start transition that builds the next (or the same) level.
class GameManager : public Singleton<GameManager> {
public:
    static Ref<GameManager> Instance() { return FindInstance(_instance); }

    int targetFrameRate = 60;
    Ref<GameObject> endPrefab;
    bool isHapticEnabled = true;
    static inline bool CanPlay = false;
    bool startable = false;
    bool isWin = false;
    bool isRun = false;

    void Awake() override;
    void Start() override;

    void BeforeGameStartButton();
    void WinToBeforeFunction();
    void addLevelEndCoin();
    void ToggleHaptic();
    void WinGame();
    void Fail();
    void ChangeAllCharsCanPlay(bool newCanPlay);
    void ChangeEedPrefabLaction(glm::vec3 pos);
    Routine delayRoutine();

    void Fields(FieldVisitor& visit) override {
        visit("targetFrameRate", targetFrameRate);
        visit("endPrefab", endPrefab);
        visit("isHapticEnabled", isHapticEnabled);
    }

private:
    Routine FadeOutRoutineAtStart();
    Routine StartGameAfterPressRoutine();
    Routine wintobefoıreIe();
    void WinPresentation();
    void PlayStartAnimations(LevelScript& level, const std::string& state, bool showTools);
    Routine FadeCover(float from, float to, float duration);

    bool _rewardToClaim = false;  // from a win until its reward is claimed or its level is left
    static inline Ref<GameManager> _instance;
};
