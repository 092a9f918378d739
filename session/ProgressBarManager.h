/*
 * Keeps the UI references, which Fields visits, beside the race state that SetData fills at run
 * time. EndGame only raises a flag; the next Update, if a race is being followed, turns it into
 * the full bar and stops.
 */
#pragma once

#include <vector>

#include "core/Singleton.h"
#include "platform/ui/Image.h"

// The race progress bar and the before-game level-cycle indicator.
class ProgressBarManager : public Component {
public:
    static Ref<ProgressBarManager> Instance() { return FindInstance(_instance); }

    Ref<Image> levelFill;
    std::vector<Ref<GameObject>> _checks;
    std::vector<Ref<GameObject>> _currents;
    Ref<GameObject> _start, _end, _mid;
    Ref<Image> _fill;
    Ref<GameObject> _inGameEnd, _ingameMid;
    // Straight-line distance between track start and end, measured once in SetData and used by
    // Update as the divisor.
    float totalDis = 0.0f;
    bool gameEnd = false;
    bool _calculateProgress = false;

    void Update() override;
    void SetData(GameObject* start, GameObject* end, GameObject* mid);
    void SetBeforeGameProgressBar();
    void EndGame() { gameEnd = true; }

    void Fields(FieldVisitor& visit) override {
        visit("levelFill", levelFill);
        visit("_checks", _checks);
        visit("_currents", _currents);
        visit("_start", _start);
        visit("_end", _end);
        visit("_mid", _mid);
        visit("_fill", _fill);
    }

private:
    static inline Ref<ProgressBarManager> _instance;
};
