/*
 * Holds the clip, volume and pitch that SoundPlayer puts on its audio source; the volume is also
 * the peak of its fades.
 */
#pragma once

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"

// One variation of a sound.
struct SoundPreset {
    std::string name;  // editor label
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;

    void Fields(FieldVisitor& visit) {
        visit("name", name);
        visit("clip", clip);
        visit("volume", volume);
        visit("pitch", pitch);
    }
};
