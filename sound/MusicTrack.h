#pragma once

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"

// One looping piece of music and the theme it belongs to.
struct MusicTrack {
    std::string theme;  // the ThemeList's name; not read for the bonus track
    AudioClipRef clip;
    float volume = 1.0f;

    void Fields(FieldVisitor& visit) {
        visit("theme", theme);
        visit("clip", clip);
        visit("volume", volume);
    }
};
