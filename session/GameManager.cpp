/*
 * Drives the session as a chain of button handlers and routines that hand over through a few
 * flags. Start fades the cover off the first level and sets startable; the start tap then runs the
 * countdown, which lets the racers go. WinGame or Fail ends the race and sets isWin, and
 * WinToBeforeFunction closes the cover, swaps the level behind it and opens it again. The routines
 * read LevelManager::_currentLevel and wait for its _levelIsDone before they show it, so a level
 * must have been requested by then.
 */
#include "session/GameManager.h"

#include "analytics/AnalyticsManager.h"
#include "core/UtilityRoutines.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Haptics.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UITweens.h"
#include "pooling/ObjectPooler_Old.h"
#include "racers/PlayerBehaviour.h"
#include "session/CameraManager.h"
#include "session/FinishCelebration.h"
#include "session/GameControl.h"
#include "session/LevelManager.h"
#include "session/ProgressBarManager.h"
#include "session/UIManager.h"
#include "sound/UISounds.h"
#include "themes/OpenThemeManager.h"

void GameManager::Awake() {
    Device::SetVSyncCount(0);
    Device::SetTargetFrameRate(targetFrameRate);
}

void GameManager::Start() {
    startable = false;
    // A device with nothing stored counts as enabled. The stored value replaces the one that came
    // through Fields, and anything but 1 means off.
    isHapticEnabled = Settings::Active().GetInt("isHapticEnabled", 1) == 1;
    Haptics::SetEnabled(isHapticEnabled);
    UIManager::Instance()->SetHapticImage(isHapticEnabled);
    UIManager::Instance()->SetUI(UIState::BeforeGame, false);
    StartRoutine(FadeOutRoutineAtStart());
}

void GameManager::PlayStartAnimations(LevelScript& level, const std::string& state, bool showTools) {
    level.playerChar->StartAnim->Play(state);
    level.playerChar->ActivateDeactivateTools(showTools);
    for (const Ref<CharacterBehaviour>& bot : level.botChars) {
        bot->StartAnim->Play(state);
        bot->ActivateDeactivateTools(showTools);
    }
}

// The cover's opacity is driven per frame from the frame's delta time.
Routine GameManager::FadeCover(float from, float to, float duration) {
    Ref<CanvasGroup> cover = UIManager::Instance()->fadeCanvasGroup;
    float t = 0.0f;
    // Linear in time: from 1 to 0 over 2 s, the alpha is 0.75 at t = 0.5. A duration of zero or
    // less skips the loop, and the last write lands exactly on the end value however long the
    // final frame was.
    while (t < duration) {
        cover->SetAlpha(from + (to - from) * (t / duration));
        t += Time::deltaTime();
        co_await NextFrame{};
    }
    cover->SetAlpha(to);
}

Routine GameManager::FadeOutRoutineAtStart() {
    Ref<GameControl> control = GameControl::I();
    co_await WaitSeconds(control->fadeOutStartDelay);
    UIManager::Instance()->fadeCanvasGroup->SetAlpha(1.0f);
    // Read after the delay, and relies on LevelManager::Start having set it through SendNewLevel.
    // The cover stays opaque until that level reports itself done.
    Ref<LevelScript> level = LevelManager::_currentLevel;
    while (!level->_levelIsDone) co_await NextFrame{};
    PlayStartAnimations(*level, control->startLevelAnim, false);
    co_await FadeCover(1.0f, 0.0f, control->fadeOutStartDuration);
    // The title belongs to the app's opening only; the covers between races are plain.
    if (Ref<GameObject> title = UIManager::Instance()->titleCard) title->SetActive(false);
    // The start button is fully visible now: it takes the next tap.
    startable = true;
}

void GameManager::BeforeGameStartButton() {
    // The flag stays true through the race, because WinToBeforeFunction needs it as well; only the
    // return transition clears it.
    if (!startable) {
        Log::Info("It's not startable");
        return;
    }
    Haptics::LightImpact();
    Ref<UIManager> ui = UIManager::Instance();
    // Stays hidden through the countdown; StartGameAfterPressRoutine shows it again once the
    // racers may move.
    ui->restartButton->gameObject()->SetActive(false);
    ui->SetUI(UIState::Ingame, false);
    ui->startGameCountDownObj->SetActive(true);
    // The sound gets the same length that StartGameAfterPressRoutine waits, so the two end
    // together.
    if (Ref<UISounds> sounds = UISounds::I()) sounds->StartCountdown(GameControl::I()->gameStartAfterPress);
    StartRoutine(StartGameAfterPressRoutine());
    if (Ref<AnalyticsManager> analytics = AnalyticsManager::I())
        analytics->StartEvent(LevelManager::LevelCount);
}

Routine GameManager::StartGameAfterPressRoutine() {
    co_await WaitSeconds(GameControl::I()->gameStartAfterPress);
    // The start animation gives way to "Idle" and the tools appear before anyone is allowed to
    // move.
    PlayStartAnimations(*LevelManager::_currentLevel, "Idle", true);
    ChangeAllCharsCanPlay(true);
    Ref<UIManager> ui = UIManager::Instance();
    ui->ToggleInLevelCoin(true);
    ui->restartButton->gameObject()->SetActive(true);
}

void GameManager::ChangeAllCharsCanPlay(bool newCanPlay) {
    // The static flag and the racers' own state are changed together here; setting CanPlay alone
    // would not reach the racers. Needs a current level.
    CanPlay = newCanPlay;
    Ref<LevelScript> level = LevelManager::_currentLevel;
    level->playerChar->ChangeCanPlay(CanPlay);
    for (const Ref<CharacterBehaviour>& bot : level->botChars) bot->ChangeCanPlay(CanPlay);
}

void GameManager::WinGame() {
    isWin = true;
    UISounds::PlayJingle(Sounds::WinJingle);
    _rewardToClaim = true;
    Ref<UIManager> ui = UIManager::Instance();
    // A restart during the win delay would leave the reward unclaimed.
    ui->restartButton->gameObject()->SetActive(false);
    ui->SetWinCoin(std::to_string(PlayerBehaviour::Instance()->CoinsGained));
    ProgressBarManager::Instance()->EndGame();
    ui->ToggleInLevelCoin(false);
    Ref<GameManager> self = this;
    UtilityRoutines::I()->DelayedCall(GameControl::I()->winDelay, [self] { self->WinPresentation(); });
    // Advances and stores the count while the finished level still stands, so quitting on the win
    // screen resumes at the next level. The level itself is replaced later, in the return
    // transition.
    LevelManager::Instance()->IncLevelCount();
    AnalyticsManager::I()->WinEvent(LevelManager::LevelCount);
    if (Ref<FinishCelebration> celebration = FinishCelebration::Instance()) celebration->Celebrate();
}

void GameManager::WinPresentation() {
    Ref<UIManager> ui = UIManager::Instance();
    ui->StartRoutine(ui->UIDelay(UIState::Win, true));
    OpenThemeManager::Instance()->StartEndUI();
    Ref<GameControl> control = GameControl::I();
    // Cleared before the tween is created, so the background stays invisible through the tween's
    // delay and then fades up from nothing.
    ui->winBackgroundCanvasGroup->SetAlpha(0.0f);
    UITweens::Fade(*ui->winBackgroundCanvasGroup, 1.0f, control->winBackgroundFadeInDuration)
        .SetDelay(control->winBackgroundFadeInDelay);
}

void GameManager::Fail() {
    // Sends the return transition down its shorter path. The level count is left alone, so the
    // next build serves the same count again.
    isWin = false;
    UISounds::PlayJingle(Sounds::FailSting);
    Ref<UIManager> ui = UIManager::Instance();
    ui->SetUI(UIState::Fail, false);
    ProgressBarManager::Instance()->EndGame();
    CameraManager::Instance()->SetTarget(nullptr, nullptr);
    ui->ToggleInLevelCoin(false);
    AnalyticsManager::I()->LoseEvent(LevelManager::LevelCount);
}

// The claim button stays on screen while the cover closes: only its first tap after a win pays.
void GameManager::addLevelEndCoin() {
    if (!_rewardToClaim) return;
    _rewardToClaim = false;
    UIManager::Instance()->AddCoin(PlayerBehaviour::Instance()->CoinsGained);
}

void GameManager::WinToBeforeFunction() {
    // The two flags overlap: isRun blocks a second tap from this call on, and startable is false
    // from the routine's first steps until the cover has lifted, well after isRun is cleared.
    if (!startable || isRun) return;
    isRun = true;
    StartRoutine(wintobefoıreIe());
}

Routine GameManager::wintobefoıreIe() {
    Ref<UIManager> ui = UIManager::Instance();
    Ref<GameControl> control = GameControl::I();
    ui->coinsGainedThisLevel = 0;
    ui->StartRoutine(ui->SetInLevelCoin(0));
    startable = false;
    if (isWin) co_await WaitSeconds(control->fadeInGroupWinFadeInDelay);
    co_await FadeCover(0.0f, 1.0f, control->fadeInGroupFadeInDuration);
    ui->StartRoutine(ui->UIDelay(UIState::BeforeGame, true));
    // The cover is fully closed here, and no wait lies between this reset and the new level's
    // creation, so the swap is done in one go out of sight.
    ObjectPooler_Old::I()->ResetPooler();
    ProgressBarManager::Instance()->EndGame();
    Ref<LevelScript> level = LevelManager::Instance()->SendNewLevel();
    ui->ToolUmlockUI->SetActive(false);
    isWin = false;
    isRun = false;
    // An unclaimed reward lapses with its level. With no wait since SendNewLevel, a late tap on
    // the claim button cannot be paid out once the new level is in place.
    _rewardToClaim = false;
    co_await WaitSeconds(control->fadeInGroupWinFadeOutDelay);
    while (!level->_levelIsDone) co_await NextFrame{};
    PlayStartAnimations(*level, control->startLevelAnim, false);
    co_await FadeCover(1.0f, 0.0f, control->fadeInGroupFadeOutDuration);
    startable = true;
}

void GameManager::ToggleHaptic() {
    isHapticEnabled = !isHapticEnabled;
    Haptics::SetEnabled(isHapticEnabled);
    // Stored as 1 or 0, the form Start reads back.
    Settings::Active().SetInt("isHapticEnabled", isHapticEnabled ? 1 : 0);
    UIManager::Instance()->SetHapticImage(isHapticEnabled);
}

void GameManager::ChangeEedPrefabLaction(glm::vec3 pos) {
    // Only height and depth follow pos; the sideways place is fixed. A pos of (3, 2, 40) puts the
    // prefab at (-2.5, 3.1, 40).
    endPrefab->transform().SetPosition(glm::vec3(-2.5f, pos.y + 1.1f, pos.z));
}

Routine GameManager::delayRoutine() {
    co_await WaitSeconds(1);
    UIManager::Instance()->ToolUmlockUI->SetActive(false);
}
