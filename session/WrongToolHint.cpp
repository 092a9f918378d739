/*
 * Update is a chain of early exits: a running tutorial, a changed level or a race that cannot be
 * played clears the stall time, and a hint already up is only watched for a tool switch. Past
 * those, time adds up while the racer is slow and the tool needed ahead is not the one held.
 */
#include "session/WrongToolHint.h"

#include "platform/core/Time.h"
#include "racers/PlayerBehaviour.h"
#include "racers/RaceTrace.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/TutorialManager.h"

void WrongToolHint::Update() {
    Ref<TutorialManager> tutorial = TutorialManager::Instance();
    if (!tutorial) return;
    // A running tutorial owns the pulse.
    if (tutorial->isTutorial) {
        stalledFor_ = 0.0f;
        return;
    }
    LevelScript* level = LevelManager::_currentLevel.get();
    PlayerBehaviour* player = level ? level->playerChar.get() : nullptr;
    if (level != level_.get() || !player || !player->currentToolSwitch || !GameManager::CanPlay ||
        !player->canPlay() || TutorialManager::RaceIsOver()) {
        level_ = level;
        EndHint();
        return;
    }
    std::optional<int> held = RaceTrace::HeldToolIndex(*player->currentToolSwitch);
    if (tutorial->toolHintShown()) {
        // Both sides are optionals, so going from no tool to some tool also counts as a switch and
        // ends the hint.
        if (held != heldAtHint_) EndHint();
        return;
    }

    float forwardSpeed = player->mainRb ? player->mainRb->velocity().z : 0.0f;
    std::optional<int> right;
    if (forwardSpeed < stallSpeed) right = ahead.ToolAhead(*player);
    if (right && right != held)
        stalledFor_ += Time::unscaledDeltaTime();
    else
        stalledFor_ = 0.0f;
    if (stalledFor_ < stallTime) return;
    stalledFor_ = 0.0f;
    tutorial->ShowToolHint(*right);
    heldAtHint_ = held;
}

void WrongToolHint::EndHint() {
    stalledFor_ = 0.0f;
    heldAtHint_.reset();
    if (Ref<TutorialManager> tutorial = TutorialManager::Instance()) tutorial->HideToolHint();
}
