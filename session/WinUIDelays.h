/*
 * StartJob hides all five objects at once, then schedules four reveals, each with its own delay
 * counted from that same call, so the order on screen comes from the delay values alone.
 * _nextTheme and OtherImgs share one delay because a call reveals just one of them.
 */
#pragma once

#include <vector>

#include "core/Singleton.h"

// Reveals the pieces of the win panel one after another, in real time.
class WinUIDelays : public Singleton<WinUIDelays> {
public:
    Ref<GameObject> _firstIMG, _nextTheme, _RewardParent, _ClaimButton, OtherImgs;
    float _firstIMGDelay = 0.0f;
    float _nextThemeDelay = 0.0f;
    float _RewardParentDelay = 0.0f;
    float _ClaimButtonDelay = 0.0f;

    void StartJob();

    void Fields(FieldVisitor& visit) override {
        visit("_firstIMG", _firstIMG);
        visit("_nextTheme", _nextTheme);
        visit("_RewardParent", _RewardParent);
        visit("_ClaimButton", _ClaimButton);
        visit("OtherImgs", OtherImgs);
        visit("_firstIMGDelay", _firstIMGDelay);
        visit("_nextThemeDelay", _nextThemeDelay);
        visit("_RewardParentDelay", _RewardParentDelay);
        visit("_ClaimButtonDelay", _ClaimButtonDelay);
    }
};
