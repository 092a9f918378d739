#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"

// Keeps time only: the headless default. Sources still play, pause and end on the clock.
class NullAudioBackend : public AudioBackend {
public:
    void Update(double) override {
        for (const AudioSource* source : AudioSource::All()) source->Sync();
    }
};
