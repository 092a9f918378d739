#pragma once

#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/CurveField.h"
#include "platform/ui/Text.h"
#include "session/Tutorial.h"

class LevelScript;

// The tutorial controller of the main scene. While a tutorial runs the game is in slow motion,
// every tool button but the one of the tool to learn is disabled, that one pulses with its hint
// (the button's first child) shown, and the tutorial text is up; the first tap on a tool button
// ends it. The same pulse, without the slow motion and with every button left enabled, points a
// stalled player at the right tool (session/WrongToolHint.h).
class TutorialManager : public Component {
public:
    static Ref<TutorialManager> Instance() { return FindInstance(_instance); }

    Ref<Text> tutorialtext;
    // The message per tool taught, by TutorialEnum; an empty or missing one keeps the label's text.
    std::vector<std::string> tutorialTexts;
    bool isTutorial = false;
    AnimationCurve scaleCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    float scaleMagnitude = 1.2f;
    float scaleUpOrDownDur = 1.0f;
    float slowTime = 0.3f;
    float normalTime = 1.0f;
    RoutineHandle tutorialScaleRoutine;
    Ref<GameObject> lastAffectedT;

    void ShowTutorial(Tutorial::TutorialEnum tool);
    void FinishTutorial();

    // The wrong-tool hint: pulses the first shown button of that tool index and shows its hint;
    // nothing while a tutorial runs or when no shown button has that tool.
    void ShowToolHint(int toolIndex);
    // Ends the wrong-tool hint, if one is showing.
    void HideToolHint();
    bool toolHintShown() const { return toolHint_ != nullptr; }

    // A tutorial still running when its race is decided or its level is torn down (a restart
    // during it) ends with it; none starts once the race is decided.
    void Update() override;
    // The player has won, or the fail panel is up.
    static bool RaceIsOver();

    void Fields(FieldVisitor& visit) override {
        visit("tutorialtext", tutorialtext);
        visit("tutorialTexts", tutorialTexts);
        visit("isTutorial", isTutorial);
        visit("scaleCurve", scaleCurve);
        visit("scaleMagnitude", scaleMagnitude);
        visit("scaleUpOrDownDur", scaleUpOrDownDur);
        visit("slowTime", slowTime);
        visit("normalTime", normalTime);
    }

private:
    Routine TutorialScaleRoutine(Ref<GameObject> btnT);
    void StopTutorialScaleRoutine();

    static inline Ref<TutorialManager> _instance;
    bool pulseLaunched_ = false;
    Ref<GameObject> toolHint_;        // the button of the showing wrong-tool hint
    Ref<LevelScript> tutorialLevel_;  // the level instance the running tutorial belongs to
};
