#pragma once

#include "platform/audio/AudioClip.h"

// What one source sounds like from a moment on, until its next change: the clip position at
// any later real time, the gain through its mixer group, and whether it sounds at all.
struct AudioVoice {
    AudioClipRef clip;
    bool sounding = false;  // playing and not paused
    bool paused = false;
    bool loop = false;
    double anchorTime = 0.0;      // real time at which the clip stood at anchorPosition
    double anchorPosition = 0.0;  // seconds into the clip
    float pitch = 1.0f;
    float gain = 1.0f;   // volume, mute and mixer group together
    long playCount = 0;  // rises with every Play, so a backend sees restarts

    // Seconds into the clip at real time t, or a negative value when nothing sounds then.
    double PositionAt(double t) const;
};
