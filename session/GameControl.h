/*
 * Plain tuning data with no logic: GameManager's routines fetch the singleton and read a value as
 * they reach the step that needs it, and Fields exposes each value under its member name.
 */
#pragma once

#include <string>

#include "core/Singleton.h"

// Tuning of the session flow's delays and durations, in seconds.
class GameControl : public Singleton<GameControl> {
public:
    float fadeOutStartDelay = 1.0f;
    float fadeOutStartDuration = 2.0f;
    // Waited only after a win, before the cover closes; after a fail the cover starts closing at
    // once.
    float fadeInGroupWinFadeInDelay = 1.0f;
    float fadeInGroupWinFadeOutDelay = 1.0f;
    float fadeInGroupFadeInDuration = 1.5f;
    float fadeInGroupFadeOutDuration = 1.5f;
    float winBackgroundFadeInDuration = 1.5f;
    // Counts from WinPresentation, which itself runs winDelay after the finish: with the defaults
    // the background starts to show at 2.5 + 1.0 = 3.5 s and is full at 5.0 s.
    float winBackgroundFadeInDelay = 1.0f;
    float speedBoostCooldown = 0.3f;
    std::string finishLevelAnim;
    std::string startLevelAnim;
    float gameStartAfterPress = 2.5f;
    float winDelay = 2.5f;

    void Fields(FieldVisitor& visit) override {
        visit("fadeOutStartDelay", fadeOutStartDelay);
        visit("fadeOutStartDuration", fadeOutStartDuration);
        visit("fadeInGroupWinFadeInDelay", fadeInGroupWinFadeInDelay);
        visit("fadeInGroupWinFadeOutDelay", fadeInGroupWinFadeOutDelay);
        visit("fadeInGroupFadeInDuration", fadeInGroupFadeInDuration);
        visit("fadeInGroupFadeOutDuration", fadeInGroupFadeOutDuration);
        visit("winBackgroundFadeInDuration", winBackgroundFadeInDuration);
        visit("winBackgroundFadeInDelay", winBackgroundFadeInDelay);
        visit("speedBoostCooldown", speedBoostCooldown);
        visit("finishLevelAnim", finishLevelAnim);
        visit("startLevelAnim", startLevelAnim);
        visit("gameStartAfterPress", gameStartAfterPress);
        visit("winDelay", winDelay);
    }
};
