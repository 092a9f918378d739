// Costs of the sound pools: handing out and taking back pooled players, and one PlaySound on a
// pooled key, the call every tool contact and coin makes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/common/GameTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/resources/ObjectTemplate.h"
#include "platform/settings/Settings.h"
#include "pooling/ObjectPoolModule.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayerPool.h"

namespace {

constexpr int kPlayers = 10000;

// A scene with a registry whose only ticket is a pooled coin sound of three variations.
class SoundBenchScene {
public:
    SoundBenchScene(int poolAmount, poolType type, emptyPoolBehavior behavior)
        : settings_(Settings::OpenInMemory()) {
        Settings::SetActive(settings_.get());
        Log::SetConsoleLevel(LogLevel::Error);
        static bool registered = false;
        if (!registered) {
            RegisterGameTypes();
            TypeRegistry::Get().Register<AudioSource>("AudioSource");
            registered = true;
        }
        engine_ = std::make_unique<Engine>();
        registry_ = engine_->scene().CreateObject("Sound")->AddComponent<SoundManager>();
        registry_->defaultSoundPlayer = std::make_shared<const ObjectTemplate>(
            ObjectTemplate{"Bench/SoundPlayer",
                           "bench template SoundPlayer",
                           {{"name", "SoundPlayer"},
                            {"components", {{{"type", "AudioSource"}}, {{"type", "SoundPlayer"}}}}}});
        registry_->customPlayerPoolAmount = 1;

        auto coin = std::make_shared<SoundObject>();
        coin->Name = "Coin";
        for (int i = 0; i < 3; ++i) {
            SoundPreset preset;
            preset.clip =
                AudioClip::FromSamples(std::vector<std::int16_t>(4000, 1000), 1, 8000, "Bench/Coin");
            coin->clip.push_back(preset);
        }
        SoundObjectTicket ticket;
        ticket.key = Sounds::CoinPickUp;
        ticket.soundObject = coin;
        ticket.isPooled = true;
        ticket.poolVariationMode = SoundPlayer::variationMode::randomNoRepeat;
        ticket.type = type;
        ticket.poolAmount = poolAmount;
        ticket.emptyBehavior = behavior;
        registry_->soundObjectTickets.push_back(ticket);

        engine_->scene().CreateObject("Pools")->AddComponent<ObjectPoolModule>();
        Frame();
    }
    ~SoundBenchScene() {
        engine_.reset();
        Settings::SetActive(nullptr);
    }
    SoundBenchScene(const SoundBenchScene&) = delete;
    SoundBenchScene& operator=(const SoundBenchScene&) = delete;

    SoundManager& registry() { return *registry_; }
    // A frame lets the engine free the routines of players that went home.
    void Frame() { engine_->Frame(1.0 / 60.0); }
    SoundPlayerPool& coins() { return *registry_->soundPools.at(Sounds::CoinPickUp); }

private:
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Engine> engine_;
    SoundManager* registry_ = nullptr;
};

// Every iteration spawns all 10,000 players of a filled static pool (each activates, starts its
// clip and its return routine) and takes them all back; the counter is the time per spawn, its
// return included. Returning a player stops its routines, which the engine finds by scanning
// every live routine, so this grows with the number of players in use at once.
void BM_SpawnAndReturnPooledPlayers(benchmark::State& state) {
    SoundBenchScene scene(kPlayers, poolType::Static, emptyPoolBehavior::Expand);
    SoundPlayerPool& pool = scene.coins();
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i) pool.Spawn();
        pool.ResetPool();
        state.PauseTiming();
        scene.Frame();
        state.ResumeTiming();
    }
    state.counters["per_spawn"] = benchmark::Counter(
        kPlayers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpawnAndReturnPooledPlayers)->Unit(benchmark::kMillisecond);

// One PlaySound on a pooled key of 32 players, 32 calls per iteration (the counter is per call)
// with a frame between iterations, as a burst of coins would be played.
// range(0) = 0: the pool starts each burst with idle players (a plain take).
// range(0) = 1: every player is busy, so every call reclaims the oldest one and plays it again.
void BM_PlaySoundOnPooledKey(benchmark::State& state) {
    constexpr int kBurst = 32;
    const bool exhausted = state.range(0) == 1;
    SoundBenchScene scene(kBurst, poolType::Static, emptyPoolBehavior::CallBack);
    SoundManager& registry = scene.registry();
    if (exhausted)
        for (int i = 0; i < kBurst; ++i) registry.PlaySound(Sounds::CoinPickUp);
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) registry.PlaySound(Sounds::CoinPickUp);
        state.PauseTiming();
        if (!exhausted) scene.coins().ResetPool();
        scene.Frame();
        state.ResumeTiming();
    }
    state.counters["per_call"] = benchmark::Counter(
        kBurst, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaySoundOnPooledKey)->Arg(0)->Arg(1);

}  // namespace
