/*
 * Turns button clicks, the countdown and changes of the wallet label into sounds of the registry,
 * and stays silent when there is no registry. Clicks arrive through listeners, the countdown runs
 * as a routine, and the wallet label is polled each Update.
 */
#include "sound/UISounds.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/UIManager.h"
#include "sound/MusicPlayer.h"
#include "sound/SoundManager.h"

void UISounds::Play(Sounds key) {
    if (Ref<SoundManager> registry = SoundManager::I()) registry->PlaySound(key);
}

void UISounds::PlayJingle(Sounds key) {
    Ref<SoundManager> registry = SoundManager::I();
    if (!registry) return;
    registry->PlaySound(key);
    float length = 0.0f;
    if (registry->sounds.contains(key))
        for (const SoundPreset& preset : registry->sounds.at(key)->clip)
            if (preset.clip) length = std::max(length, preset.clip->length());
    if (Ref<MusicPlayer> music = MusicPlayer::I()) music->Duck(length);
}

void UISounds::Start() {
    // Every button of the scene's panels, hidden ones included, taps when it is clicked.
    for (Button* button : gameObject()->scene().FindObjectsOfType<Button>(true))
        button->onClick.AddListener([] { Play(Sounds::ButtonTap); });
}

void UISounds::StartCountdown(float duration) {
    // A restart replaces the running countdown, so two never beep over each other.
    countdown_.Stop();
    countdown_ = StartRoutine(Countdown(duration));
}

Routine UISounds::Countdown(float duration) {
    const int beeps = std::max(countdownBeeps, 0);
    for (int k = 0; k < beeps; ++k) {
        Play(Sounds::CountdownBeep);
        // Three beeps over 3 s sound at 0, 1 and 2 s, and the "go" at 3 s. With no beeps the loop
        // and its division are skipped and the "go" comes at once.
        co_await WaitSeconds(duration / static_cast<float>(beeps));
    }
    Play(Sounds::CountdownGo);
}

void UISounds::Update() {
    FollowWallet();
}

void UISounds::FollowWallet() {
    Ref<UIManager> ui = UIManager::Instance();
    if (!ui || !ui->_coinText) return;
    const std::string& shown = ui->_coinText->text;
    if (walletSeen_ && shown == walletShown_) return;
    // The first text seen is only the starting point and makes no tick.
    const bool first = !walletSeen_;
    walletSeen_ = true;
    // Stored before the rate check, so a change that comes too soon is dropped and not ticked
    // later.
    walletShown_ = shown;
    const float now = Time::realtimeSinceStartup();
    if (first || (lastTick_ >= 0.0f && now - lastTick_ < tickInterval)) return;
    lastTick_ = now;
    Play(Sounds::CoinTick);
}
