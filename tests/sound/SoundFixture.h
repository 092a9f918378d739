/*
 * Gives the sound tests a small world with a sound registry, silent of game content, to which each
 * test adds its own tickets. A test first calls Ticket for its keys, then StartPools, because the
 * registry turns tickets into sounds and pools when the pool module starts. After that it plays
 * through the registry and reads the outcome from the player that a pool handed out last.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/TypeRegistry.h"
#include "platform/resources/ObjectTemplate.h"
#include "pooling/ObjectPoolModule.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundPlayerPool.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

// A registry and a pool module in an empty scene. Frames are 1/64 s, so durations add up
// exactly. Variations are named "<sound>#<index>" and last `clipSeconds`.
class SoundWorld : public ::testing::Test {
protected:
    using Mode = SoundPlayer::variationMode;

    SoundWorld() {
        RegisterGameTypesOnce();
        // The player template below names its components by type, so AudioSource needs an entry in
        // the type registry as well.
        TypeRegistry::Get().Register<AudioSource>("AudioSource");
        AudioMixer::ResetMain();
        registry = test.scene().CreateObject("Sound")->AddComponent<SoundManager>();
        registry->defaultSoundPlayer = std::make_shared<const ObjectTemplate>(
            ObjectTemplate{"Tests/SoundPlayer",
                           "test template SoundPlayer",
                           {{"name", "SoundPlayer"},
                            {"components", {{{"type", "AudioSource"}}, {{"type", "SoundPlayer"}}}}}});
        registry->customPlayerPoolType = poolType::Dynamic;
        registry->customPlayerPoolAmount = 4;
    }
    ~SoundWorld() override { AudioMixer::ResetMain(); }

    // Every variation is a constant signal at 8000 Hz; the default 0.25 s gives 2000 samples. The
    // index in the preset's name lets a test tell which variation was chosen.
    static SoundObjectRef MakeSound(const std::string& name, int variations, float clipSeconds = 0.25f) {
        auto sound = std::make_shared<SoundObject>();
        sound->Name = name;
        const int frequency = 8000;
        for (int i = 0; i < variations; ++i) {
            SoundPreset preset;
            preset.name = name + "#" + std::to_string(i);
            preset.clip = AudioClip::FromSamples(
                std::vector<std::int16_t>(static_cast<size_t>(clipSeconds * frequency), 1000), 1, frequency,
                "Tests/" + preset.name);
            // The fade tests compare against this value as full volume.
            preset.volume = 0.8f;
            sound->clip.push_back(preset);
        }
        return sound;
    }
    void Ticket(Sounds key, SoundObjectRef sound, bool pooled = false, Mode mode = Mode::none,
                int amount = 3) {
        SoundObjectTicket ticket;
        ticket.key = key;
        ticket.soundObject = std::move(sound);
        ticket.isPooled = pooled;
        ticket.poolVariationMode = mode;
        ticket.poolAmount = amount;
        registry->soundObjectTickets.push_back(ticket);
    }
    // Adds the pool module; its start initialises the registry.
    void StartPools() {
        modules = test.scene().CreateObject("Pools")->AddComponent<ObjectPoolModule>();
        test.Frame();
    }

    SoundPlayerPool& PoolOf(Sounds key) { return *registry->soundPools.at(key); }
    SoundPlayerPool& Custom() { return *registry->customPlayerPool; }
    // Read this right after a play: the next spawn from the same pool changes the answer.
    static SoundPlayer& LastPlayer(Pool& pool) {
        return *pool.GetSpawnInstance()->GetComponent<SoundPlayer>();
    }
    static std::string Playing(Pool& pool) { return LastPlayer(pool).currentPreset.name; }

    TestEngine test{64.0};
    // Both pointers are only borrowed; the objects belong to the scene inside the engine above.
    SoundManager* registry = nullptr;
    ObjectPoolModule* modules = nullptr;
};
