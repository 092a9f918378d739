#pragma once

#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/UIState.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "session/FadeIn.h"

// The screen overlay: which panel is shown, the level labels and place banner, the coin wallet
// (stored) and the coins picked up in this level, with their counter animations.
class UIManager : public Component {
public:
    static Ref<UIManager> Instance() { return FindInstance(_instance); }

    Ref<GameObject> _beforeGame, _inGameUI, _winUI, _failUI, _bonusUI;
    float _beforeDelay = 0.0f, _inGameDelay = 0.0f, _winDelay = 0.0f, _failDelay = 0.0f, _bonusDelay = 0.0f;
    Ref<GameObject> UpgradeButton;
    Ref<GameObject> ToolUmlockUI;
    Ref<FadeIn> toolMenuFadeIn;
    Ref<CanvasGroup> toolMenuCG;
    Ref<GameObject> ToolMenuObject;
    Ref<Text> _levelText;
    Ref<Text> BannerText;
    Ref<Text> _coinText;
    Ref<Text> _InLevelCoinText;
    Ref<GameObject> currency, inLevelCurrency;
    Ref<Text> _coinGainedThisLevelText;
    Ref<Text> _inGameLevelText, _inGameNextLevelText;
    Ref<GameObject> _blinkObject;
    Ref<CanvasGroup> fadeCanvasGroup;
    Ref<GameObject> titleCard;  // the game's title on the cover, shown only as the app opens; may be absent
    Ref<CanvasGroup> winBackgroundCanvasGroup;
    Ref<GameObject> startGameCountDownObj;
    Ref<Button> restartButton, musicButton, sfxButton, toggleHapticButton;
    std::string musicActive, musicMuted, sfxActive, sfxMuted, hapticEnabled, hapticDisabled;
    int totalCollectedCoinCount = 0;
    int coinCount = 0;
    int oldCoinCount = 0;
    bool toggleOn = false;
    int coinsGainedThisLevel = 0;
    // The in-level counter catches up with the count within this many seconds of the last pickup,
    // however fast the coins come, and its pill pops by popScale on each pickup.
    float inLevelCatchUp = 0.2f;
    float inLevelPopScale = 1.25f;
    float inLevelPopDuration = 0.25f;
    // Shown only while a bonus level is played: on the start panel and during the race.
    std::vector<Ref<GameObject>> bonusLabels;

    void Start() override;
    void Update() override;

    void SetUI(UIState state, bool blink);
    Routine UIDelay(UIState state, bool blink);
    void AddCoin(int coinAmount);
    bool ReduceCoin(int reducedAmount);
    bool CanReduceCoin(int reducedAmount) const {
        return static_cast<long long>(coinCount) - reducedAmount >= 0;
    }
    void BumpCoin();
    Routine SetCoin();
    Routine SetInLevelCoin(int value);
    void resetGainedCoin();
    void SetCoinFast();
    void ToggleInLevelCoin(bool toggleValue);
    void SetWinCoin(const std::string& value);
    void SetMusicImage(bool isActive);
    void SetSfxImage(bool isActive);
    void SetHapticImage(bool isActive);
    void toggleToolMenu();

    void Fields(FieldVisitor& visit) override;

private:
    void WriteLevelLabels(bool winForm);
    void ShowBonusLabels(bool shown);
    void CountInLevelCoins(float dt);
    void PopInLevelCoins(float dt);
    void WritePlaceBanner();
    static void SetButtonImage(const Ref<Button>& button, const std::string& sprite);

    float _inLevelShown = 0.0f;    // what the in-level counter shows, counting up to the count
    float _inLevelSpeed = 0.0f;    // coins per second of that count
    float _inLevelPopAge = -1.0f;  // seconds since the last pop; below zero when none is running

    static inline Ref<UIManager> _instance;
};
