/*
 * Switches the race's panels and keeps the coin counts with their labels. SetUI starts a routine
 * that hides the panels, waits the delay of the new state and then shows its panel. Coin amounts
 * change at once while their labels follow: SetCoin counts the wallet label from oldCoinCount to
 * coinCount, and Update moves the in-level label towards coinsGainedThisLevel. Start loads the
 * wallet and the lifetime total from Settings, and AddCoin and ReduceCoin write changes back.
 */
#include "session/UIManager.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/settings/Settings.h"
#include "platform/tween/Tweens.h"
#include "racers/PlayerBehaviour.h"
#include "session/LevelManager.h"
#include "session/WinUIDelays.h"

namespace {
void SetActive(const Ref<GameObject>& object, bool active) {
    object->SetActive(active);
}
// Passes over an unset reference, which SetActive above does not, so the bonus and fail panels may
// be absent as long as their states are not shown.
void HideIfPresent(const Ref<GameObject>& object) {
    if (object) object->SetActive(false);
}
// Wallet sums stop at the int limits instead of wrapping round to the other end.
int Saturated(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void UIManager::Fields(FieldVisitor& visit) {
    visit("_beforeGame", _beforeGame);
    visit("_inGameUI", _inGameUI);
    visit("_winUI", _winUI);
    visit("_failUI", _failUI);
    visit("_bonusUI", _bonusUI);
    visit("_beforeDelay", _beforeDelay);
    visit("_inGameDelay", _inGameDelay);
    visit("_winDelay", _winDelay);
    visit("_failDelay", _failDelay);
    visit("_bonusDelay", _bonusDelay);
    visit("UpgradeButton", UpgradeButton);
    visit("ToolUmlockUI", ToolUmlockUI);
    visit("toolMenuFadeIn", toolMenuFadeIn);
    visit("toolMenuCG", toolMenuCG);
    visit("ToolMenuObject", ToolMenuObject);
    visit("_levelText", _levelText);
    visit("BannerText", BannerText);
    visit("_coinText", _coinText);
    visit("_InLevelCoinText", _InLevelCoinText);
    visit("currency", currency);
    visit("inLevelCurrency", inLevelCurrency);
    visit("_coinGainedThisLevelText", _coinGainedThisLevelText);
    visit("_inGameLevelText", _inGameLevelText);
    visit("_inGameNextLevelText", _inGameNextLevelText);
    visit("_blinkObject", _blinkObject);
    visit("fadeCanvasGroup", fadeCanvasGroup);
    visit("titleCard", titleCard);
    visit("winBackgroundCanvasGroup", winBackgroundCanvasGroup);
    visit("startGameCountDownObj", startGameCountDownObj);
    visit("restartButton", restartButton);
    visit("musicButton", musicButton);
    visit("sfxButton", sfxButton);
    visit("toggleHapticButton", toggleHapticButton);
    visit("musicActive", musicActive);
    visit("musicMuted", musicMuted);
    visit("sfxActive", sfxActive);
    visit("sfxMuted", sfxMuted);
    visit("hapticEnabled", hapticEnabled);
    visit("hapticDisabled", hapticDisabled);
    visit("inLevelCatchUp", inLevelCatchUp);
    visit("inLevelPopScale", inLevelPopScale);
    visit("inLevelPopDuration", inLevelPopDuration);
    visit("bonusLabels", bonusLabels);
}

void UIManager::Start() {
    SetActive(inLevelCurrency, false);
    coinCount = Settings::Active().GetInt("Coin", 0);
    totalCollectedCoinCount = Settings::Active().GetInt("totalCollectedCoinCount", 0);
    StartRoutine(SetCoin());
}

void UIManager::Update() {
    // Real frame time: the counter keeps up in slow motion too.
    float dt = Time::unscaledDeltaTime();
    CountInLevelCoins(dt);
    PopInLevelCoins(dt);
}

void UIManager::SetUI(UIState state, bool blink) {
    StartRoutine(UIDelay(state, blink));
}

Routine UIManager::UIDelay(UIState state, bool blink) {
    co_await WaitSeconds(0);
    // Every panel goes down whichever was up, so none is visible during the delay and no caller
    // has to know the previous state.
    SetActive(_beforeGame, false);
    SetActive(_inGameUI, false);
    SetActive(_winUI, false);
    HideIfPresent(_bonusUI);
    HideIfPresent(_failUI);
    if (blink) {
        // Re-activation restarts the flash effect.
        SetActive(_blinkObject, false);
        SetActive(_blinkObject, true);
    }
    float delay = 0.0f;
    switch (state) {
        case UIState::BeforeGame:
            delay = _beforeDelay;
            break;
        case UIState::Ingame:
            delay = _inGameDelay;
            break;
        case UIState::Win:
            delay = _winDelay;
            break;
        case UIState::Fail:
            delay = _failDelay;
            break;
        case UIState::Bonus:
            delay = _bonusDelay;
            break;
        // Leaves with all panels hidden.
        case UIState::None:
            co_return;
        default:
            throw std::out_of_range("state: " + std::to_string(static_cast<int>(state)) +
                                    " is not a panel state");
    }
    // A zero delay skips the wait altogether, so the new panel comes up in the same step that hid
    // the old one.
    if (delay != 0.0f) co_await WaitSeconds(delay);
    switch (state) {
        case UIState::BeforeGame:
            SetActive(ToolMenuObject, false);
            SetActive(_beforeGame, true);
            SetActive(startGameCountDownObj, false);
            WriteLevelLabels(false);
            break;
        case UIState::Ingame:
            SetActive(_inGameUI, true);
            WriteLevelLabels(false);
            break;
        case UIState::Win:
            // WriteLevelLabels returns early in its win form, before it touches the bonus labels,
            // so they are hidden here.
            ShowBonusLabels(false);
            Require(GetComponent<WinUIDelays>(), "WinUIDelays beside the UIManager").StartJob();
            SetActive(_winUI, true);
            WritePlaceBanner();
            WriteLevelLabels(true);
            break;
        case UIState::Fail:
            SetActive(_failUI, true);
            break;
        case UIState::Bonus:
            SetActive(_bonusUI, true);
            break;
        // None and unknown states have already left in the first switch.
        default:
            break;
    }
}

// Both forms give the same numbers for the same level. With LevelCount at 4 the race shows "LEVEL
// 5" with 5 and 6 beside it; the win raises the count to 5, and the win form again writes 5, 5 and
// 6.
void UIManager::WriteLevelLabels(bool winForm) {
    int level = LevelManager::LevelCount;
    if (winForm) {
        // The win has already advanced the count: the won level is `level`.
        _levelText->SetText("LEVEL " + std::to_string(level));
        _inGameLevelText->SetText(std::to_string(level));
        _inGameNextLevelText->SetText(std::to_string(level + 1));
        return;
    }
    // The test takes the count itself, not the number on the label: at a count of 4 it asks about
    // 4 while the label says 5.
    ShowBonusLabels(LevelManager::IsBonusLevel(level));
    _levelText->SetText("LEVEL " + std::to_string(level + 1));
    _inGameLevelText->SetText(std::to_string(level + 1));
    _inGameNextLevelText->SetText(std::to_string(level + 2));
}

void UIManager::ShowBonusLabels(bool shown) {
    for (const Ref<GameObject>& bonus : bonusLabels)
        if (bonus) bonus->SetActive(shown);
}

void UIManager::WritePlaceBanner() {
    switch (PlayerBehaviour::Instance()->currentPlace) {
        case 1:
            BannerText->SetText("1st");
            break;
        case 2:
            BannerText->SetText("2nd");
            break;
        case 3:
            BannerText->SetText("3rd");
            break;
        default:
            break;  // fourth or worse keeps the previous text
    }
}

void UIManager::AddCoin(int coinAmount) {
    // The amount before the credit is where the label starts counting. Adding 50 to 100 leaves 100
    // here and 150 in coinCount.
    oldCoinCount = coinCount;
    // Summed in long long, since an int sum could overflow before Saturated sees it: 2,000,000,000
    // plus 200,000,000 ends at 2,147,483,647.
    coinCount = Saturated(static_cast<long long>(coinCount) + coinAmount);
    totalCollectedCoinCount = Saturated(static_cast<long long>(totalCollectedCoinCount) + coinAmount);
    // The wallet and the lifetime total are stored together or not at all.
    Settings::Batch batch = Settings::Active().Begin();
    batch.SetInt("Coin", coinCount);
    batch.SetInt("totalCollectedCoinCount", totalCollectedCoinCount);
    batch.Commit();
    StartRoutine(SetCoin());
}

// Returns false when the amount is refused; the wallet and the stored value then stay as they were
// and the coin display only bumps. A spend leaves totalCollectedCoinCount alone, as that counts
// coins gained.
bool UIManager::ReduceCoin(int reducedAmount) {
    if (!CanReduceCoin(reducedAmount)) {
        BumpCoin();
        return false;
    }
    oldCoinCount = coinCount;
    coinCount = Saturated(static_cast<long long>(coinCount) - reducedAmount);
    Settings::Active().SetInt("Coin", coinCount);
    StartRoutine(SetCoin());
    return true;
}

void UIManager::BumpCoin() {
    // The parent is scaled, not the text, so whatever else sits under it grows along; without a
    // parent there is no bump.
    Transform* parent = _coinText->transform().parent();
    if (!parent) return;
    // The parent may be destroyed during the 0.3 seconds, so the raw pointer is used only after
    // the captured life confirms it is still there.
    Tweens::Scale(*parent, glm::vec3(1.1f), 0.3f).OnComplete([parent, life = parent->gameObject()->life()] {
        if (life->alive) Tweens::Scale(*parent, glm::vec3(1.0f), 0.3f);
    });
}

Routine UIManager::SetCoin() {
    co_await WaitSeconds(1);
    float t = 0.0f;
    while (t < 1.0f) {
        // The division by 3 makes the count last three seconds of frame time, after the one-second
        // wait above. Going from 100 to 160, t = 0.5 shows 130.
        t += Time::deltaTime() / 3.0f;
        // Both ends are read afresh each frame: a credit during the count changes its range.
        // In double: the two ends may lie further apart than an int can count.
        double value =
            static_cast<double>(oldCoinCount) +
            (static_cast<double>(coinCount) - static_cast<double>(oldCoinCount)) * std::min(t, 1.0f);
        _coinText->SetText(std::to_string(static_cast<int>(value)));
        co_await EndOfFrame{};
    }
    // Closes the range, so a count started without a new change has nowhere to run, and the label
    // ends on the exact amount.
    oldCoinCount = coinCount;
    _coinText->SetText(std::to_string(coinCount));
}

// The count itself goes up at once, so the reward of a race won right after a pickup holds it; the
// label counts up to it in Update, never more than inLevelCatchUp behind.
Routine UIManager::SetInLevelCoin(int value) {
    coinsGainedThisLevel = Saturated(static_cast<long long>(coinsGainedThisLevel) + value);
    // The speed is set anew from where the label stands now. With inLevelCatchUp at 0.5, a label
    // at 10 and a count of 16 give 12 coins a second, closing the gap in half a second. The lower
    // bound of 1e-3 keeps a zero setting from dividing by zero.
    float gap = static_cast<float>(coinsGainedThisLevel) - _inLevelShown;
    _inLevelSpeed = gap > 0.0f ? gap / std::max(inLevelCatchUp, 1e-3f) : 0.0f;
    // A reset passes zero and must not pop.
    if (value > 0) _inLevelPopAge = 0.0f;
    // With no time passed the label cannot advance, but a count that dropped below it shows right
    // away instead of at the next Update.
    CountInLevelCoins(0.0f);
    // Nothing in this body waits; this statement is what makes it a coroutine that StartRoutine
    // can take.
    co_return;
}

void UIManager::CountInLevelCoins(float dt) {
    auto target = static_cast<float>(coinsGainedThisLevel);
    // A reset (or a hand-set count below the label) shows at once; counting runs upward only.
    _inLevelShown = _inLevelShown > target ? target : std::min(target, _inLevelShown + _inLevelSpeed * dt);
    // Cut to whole coins, so a number appears only once the count has fully reached it: 12.9 still
    // shows 12.
    std::string shown = std::to_string(static_cast<int>(_inLevelShown));
    // The text is set only when the whole number changes, not on each frame.
    if (_InLevelCoinText->text != shown) _InLevelCoinText->SetText(shown);
}

void UIManager::PopInLevelCoins(float dt) {
    // A negative age means no pop is running.
    if (_inLevelPopAge < 0.0f || !inLevelCurrency) return;
    _inLevelPopAge += dt;
    // t runs from 0 to 1 over the pop. With inLevelPopScale at 1.2 the scale is 1.2 at t = 0, 1.05
    // at t = 0.5 and exactly 1 at the end.
    float t = std::clamp(_inLevelPopAge / std::max(inLevelPopDuration, 1e-3f), 0.0f, 1.0f);
    // Up at once, then settling back with an out-quad.
    float scale = 1.0f + (inLevelPopScale - 1.0f) * (1.0f - t) * (1.0f - t);
    inLevelCurrency->transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
    // Reached only after the scale of 1 has been applied, so later frames can leave the transform
    // alone.
    if (t >= 1.0f) _inLevelPopAge = -1.0f;
}

void UIManager::resetGainedCoin() {
    // Cleared first: the call below then adds zero and finds the label above its target, which
    // drops it to 0 without counting down.
    coinsGainedThisLevel = 0;
    StartRoutine(SetInLevelCoin(0));
}

// Shows the wallet without the count. Making both ends equal also holds a SetCoin already running
// at this amount, since it reads them on each frame.
void UIManager::SetCoinFast() {
    oldCoinCount = coinCount;
    _coinText->SetText(std::to_string(coinCount));
}

// The wallet and the in-level display take turns: showing one hides the other.
void UIManager::ToggleInLevelCoin(bool toggleValue) {
    SetActive(currency, !toggleValue);
    SetActive(inLevelCurrency, toggleValue);
}

void UIManager::SetWinCoin(const std::string& value) {
    _coinGainedThisLevelText->SetText(value);
}

void UIManager::SetButtonImage(const Ref<Button>& button, const std::string& sprite) {
    Image* image = button->GetComponent<Image>();
    // Fails with the button's name, which a null dereference in SetSprite would not give.
    if (!image) throw MissingReference("button \"" + button->name() + "\" has no Image");
    image->SetSprite(sprite);
}

void UIManager::SetMusicImage(bool isActive) {
    SetButtonImage(musicButton, isActive ? musicActive : musicMuted);
}
void UIManager::SetSfxImage(bool isActive) {
    SetButtonImage(sfxButton, isActive ? sfxActive : sfxMuted);
}
void UIManager::SetHapticImage(bool isActive) {
    SetButtonImage(toggleHapticButton, isActive ? hapticEnabled : hapticDisabled);
}

void UIManager::toggleToolMenu() {
    toggleOn = !toggleOn;
    if (toggleOn) {
        SetActive(ToolMenuObject, true);
        StartRoutine(toolMenuFadeIn->SpriteFade(toolMenuFadeIn->duration));
    } else {
        SetActive(ToolMenuObject, false);
        // The hidden menu goes back to transparent, so the next opening does not start from the
        // alpha the last fade reached.
        toolMenuCG->SetAlpha(0.0f);
    }
}
