/*
 * Pulses one tool button for two uses: the tutorial, which also slows the game and locks the other
 * buttons, and the lighter tool hint. Both share one routine handle and one remembered button, so
 * each stops the running pulse before it starts its own, and a tutorial takes a showing hint down
 * first. A hint is refused while a tutorial runs. FinishTutorial clears up after either use, and
 * Update calls it when a running tutorial outlives its race or level.
 */
#include "session/TutorialManager.h"

#include <stdexcept>

#include "core/ToolIndex.h"
#include "core/ToolType.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "racers/SwitchToolController.h"
#include "racers/TimeSwitch.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/UIManager.h"

namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

GameObject* ButtonObject(const ButtonHolder& holder) {
    return holder.buttonTransform ? holder.buttonTransform->gameObject() : nullptr;
}

void SetInteractable(const ButtonHolder& holder, bool interactable) {
    if (GameObject* object = ButtonObject(holder))
        if (Button* button = object->GetComponent<Button>()) button->SetInteractable(interactable);
}

// The hint of a tool button is its first child.
void ShowHint(GameObject& button, bool shown) {
    if (button.childCount() > 0) button.child(0)->SetActive(shown);
}

// The first shown button that selects this tool: a hidden button keeps the tool it had last and
// cannot be tapped.
ButtonHolder* ShownButtonOf(SwitchToolController& tools, int toolIndex) {
    // List order decides when two shown buttons hold the same tool: the first one wins.
    for (ButtonHolder& holder : tools.ButtonHolders) {
        GameObject* object = ButtonObject(holder);
        if (object && holder.toolindex == toolIndex && object->activeSelf()) return &holder;
    }
    return nullptr;
}

}  // namespace

void TutorialManager::ShowTutorial(Tutorial::TutorialEnum tool) {
    if (isTutorial || RaceIsOver()) return;
    // Refused before anything changes, so that a bad value leaves no half-shown tutorial.
    int toolValue = static_cast<int>(tool);
    if (toolValue < 0 || toolValue >= ToolIndex::Count)
        throw std::out_of_range("tool: " + std::to_string(toolValue) + " is no tool to teach");

    tutorialtext->gameObject()->SetActive(true);
    if (static_cast<size_t>(toolValue) < tutorialTexts.size() && !tutorialTexts[toolValue].empty())
        tutorialtext->SetText(tutorialTexts[toolValue]);
    isTutorial = true;
    tutorialLevel_ = LevelManager::_currentLevel;

    if (Ref<TimeSwitch> time = TimeSwitch::I()) time->ChangeTarget(slowTime);

    // The hint may sit on another button than the one taught, so its pulse and hint child go
    // first.
    HideToolHint();
    SwitchToolController& tools = *SwitchToolController::I();
    // Every button is locked here; once the taught one is found, it alone is unlocked again at the
    // end.
    for (const ButtonHolder& holder : tools.ButtonHolders) SetInteractable(holder, false);

    // TutorialEnum counts like ToolType.
    int buttonIndex = ToolIndex::Of(static_cast<ToolType>(tool));
    ButtonHolder* holder = ShownButtonOf(tools, buttonIndex);
    if (!holder) {
        // No button to tap would hold the game in slow motion for good: every button stays
        // usable, and the first tap ends the tutorial as usual.
        Log::Warning("TutorialManager: no tool button shows the " + ToolIndex::Name(buttonIndex) +
                     " to teach; every button stays enabled");
        for (const ButtonHolder& h : tools.ButtonHolders) SetInteractable(h, true);
        return;
    }
    GameObject& button = *ButtonObject(*holder);
    // HideToolHint stops a pulse only if a hint was showing. This call covers one left from
    // elsewhere, so two pulses never run on the same handle.
    StopTutorialScaleRoutine();
    tutorialScaleRoutine = StartRoutine(TutorialScaleRoutine(&button));
    pulseLaunched_ = true;
    ShowHint(button, true);
    SetInteractable(*holder, true);
}

// Goes through every holder instead of a remembered one, so it also ends a tutorial that found no
// button to pulse.
void TutorialManager::FinishTutorial() {
    StopTutorialScaleRoutine();
    tutorialtext->gameObject()->SetActive(false);
    if (Ref<SwitchToolController> tools = SwitchToolController::I())
        for (const ButtonHolder& holder : tools->ButtonHolders) {
            SetInteractable(holder, true);
            if (GameObject* object = ButtonObject(holder)) ShowHint(*object, false);
        }
    toolHint_ = nullptr;
    if (Ref<TimeSwitch> time = TimeSwitch::I()) time->ChangeTarget(normalTime);
    isTutorial = false;
    tutorialLevel_ = nullptr;
}

void TutorialManager::ShowToolHint(int toolIndex) {
    if (isTutorial) return;
    Ref<SwitchToolController> tools = SwitchToolController::I();
    ButtonHolder* holder = tools ? ShownButtonOf(*tools, toolIndex) : nullptr;
    if (!holder) return;
    GameObject* button = ButtonObject(*holder);
    // A repeated call for the button already pulsing leaves it alone; restarting would throw the
    // pulse back to scale 1 each time.
    if (toolHint_ == button) return;
    HideToolHint();
    StopTutorialScaleRoutine();
    tutorialScaleRoutine = StartRoutine(TutorialScaleRoutine(button));
    pulseLaunched_ = true;
    ShowHint(*button, true);
    toolHint_ = button;
}

void TutorialManager::HideToolHint() {
    if (!toolHint_) return;
    StopTutorialScaleRoutine();
    ShowHint(*toolHint_, false);
    toolHint_ = nullptr;
}

void TutorialManager::Update() {
    if (isTutorial && (tutorialLevel_ != LevelManager::_currentLevel || RaceIsOver())) FinishTutorial();
}

bool TutorialManager::RaceIsOver() {
    Ref<GameManager> game = GameManager::I();
    Ref<UIManager> ui = UIManager::Instance();
    // A manager or fail panel that does not exist counts as a race not yet decided.
    return (game && game->isWin) || (ui && ui->_failUI && ui->_failUI->activeSelf());
}

// Swings the button between scale 1 and scaleMagnitude until it is stopped or the button is gone.
// With a magnitude of 1.2, a duration of 1 and a linear curve, t = 0.5 gives 1.1 in both
// directions.
Routine TutorialManager::TutorialScaleRoutine(Ref<GameObject> btnT) {
    // StopTutorialScaleRoutine needs this to know whose scale to put back.
    lastAffectedT = btnT;
    bool growing = true;
    float t = 0.0f;
    while (btnT) {
        if (t > scaleUpOrDownDur) {
            growing = !growing;
            t = 0.0f;
        }
        // A duration of zero would divide by zero; it takes the end of the curve instead, so the
        // button jumps between its two sizes.
        float eased = scaleCurve.Evaluate(scaleUpOrDownDur > 0.0f ? t / scaleUpOrDownDur : 1.0f);
        float scale = growing ? Lerp(1.0f, scaleMagnitude, eased) : Lerp(scaleMagnitude, 1.0f, eased);
        btnT->transform().SetLocalScale(glm::vec3(scale));
        // Unscaled: the pulse keeps its pace in slow motion.
        t += Time::unscaledDeltaTime();
        co_await NextFrame{};
    }
}

void TutorialManager::StopTutorialScaleRoutine() {
    // Until the first pulse has started, the handle holds no routine to stop and no button has
    // been scaled.
    if (!pulseLaunched_) return;
    StopRoutine(tutorialScaleRoutine);
    // A pulse can be stopped halfway, which would leave the button enlarged, at 1.1 for example.
    if (lastAffectedT) lastAffectedT->transform().SetLocalScale(glm::vec3(1.0f));
}
