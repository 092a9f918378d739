#pragma once

#include <string>

#include "core/Singleton.h"
#include "core/Sounds.h"
#include "platform/core/Routine.h"

// The panels' sounds: a tap on every button, the countdown's beeps and its "go", and ticks while
// the wallet counts. The win and fail sounds and the purchase are played where they happen.
class UISounds : public Singleton<UISounds> {
public:
    int countdownBeeps = 3;
    float tickInterval = 0.07f;  // real seconds between two wallet ticks at most

    void Start() override;
    void Update() override;

    // Beeps `countdownBeeps` times over `duration` seconds of game time, then the "go".
    void StartCountdown(float duration);
    // Plays a key through the sound registry, when there is one.
    static void Play(Sounds key);
    // Plays a jingle with the music lowered under it for its length.
    static void PlayJingle(Sounds key);

    void Fields(FieldVisitor& visit) override {
        visit("countdownBeeps", countdownBeeps);
        visit("tickInterval", tickInterval);
    }

private:
    Routine Countdown(float duration);
    // Ticks when the wallet label shows a new number, no faster than tickInterval.
    void FollowWallet();

    RoutineHandle countdown_;
    bool walletSeen_ = false;
    std::string walletShown_;
    float lastTick_ = -1.0f;
};
