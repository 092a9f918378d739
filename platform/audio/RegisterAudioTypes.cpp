/*
 * Enters AudioSource in the type registry under its name, together with the four playback methods,
 * each bound to a name.
 */
#include "platform/audio/RegisterAudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/TypeRegistry.h"

void RegisterAudioTypes() {
    TypeRegistry::Get()
        .Register<AudioSource>("AudioSource")
        .Method("Play", &AudioSource::Play)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
}
