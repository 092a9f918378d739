/*
 * Registers four sound components in the TypeRegistry, pairing each type and each listed method
 * with the string it is found under. The strings are separate from the C++ names, so renaming a
 * method here does not change the name that data uses.
 */
#include "sound/RegisterSoundTypes.h"

#include "platform/core/TypeRegistry.h"
#include "sound/MusicPlayer.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "sound/UISounds.h"

void RegisterSoundTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<SoundManager>("SoundManager")
        .Method("ToggleMuteMusic", &SoundManager::ToggleMuteMusic)
        .Method("ToggleMuteSFX", &SoundManager::ToggleMuteSFX)
        .Method("PlaySound", &SoundManager::PlaySound);
    types.Register<SoundPlayer>("SoundPlayer")
        .Method("Play", &SoundPlayer::Play)
        .Method("Pause", &SoundPlayer::Pause)
        .Method("UnPause", &SoundPlayer::UnPause)
        .Method("Stop", &SoundPlayer::Stop);
    types.Register<MusicPlayer>("MusicPlayer");
    types.Register<UISounds>("UISounds").Method("StartCountdown", &UISounds::StartCountdown);
}
