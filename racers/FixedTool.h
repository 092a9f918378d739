#pragma once

#include "platform/core/Component.h"

class Collider;

// A volume in a track section that forces a tool on the first bot to enter it, after a random
// delay, and then stays closed for a cooldown. The player never triggers it.
class FixedTool : public Component {
public:
    int fixedToolİndex = 0;          // tool index forced on the bot
    float time = 2.0f;               // how long the bot keeps it, real seconds
    float minFixedToolDelay = 0.0f;  // bounds of the delay before it is forced, real seconds
    float maxFixedToolDelay = 0.0f;
    float GivenDelayTime = 0.0f;  // the last delay drawn
    float CooldownTime = 1.0f;    // closed this long after the forced switch, real seconds
    bool isDelayDone = true;      // open for a bot

    void CallFixedTool(Collider& other);
    void OnTriggerEnter(Collider& other) override { CallFixedTool(other); }

    void Fields(FieldVisitor& visit) override {
        visit("fixedToolİndex", fixedToolİndex);
        visit("time", time);
        visit("minFixedToolDelay", minFixedToolDelay);
        visit("maxFixedToolDelay", maxFixedToolDelay);
        visit("GivenDelayTime", GivenDelayTime);
        visit("CooldownTime", CooldownTime);
        visit("isDelayDone", isDelayDone);
    }
};
