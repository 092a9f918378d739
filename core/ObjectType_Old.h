/*
 * Numbers the pooled particle effects and gives each number a text name for data that refers to it
 * by name.
 */
#pragma once

#include "platform/core/Fields.h"

// Kinds of pooled particle effects.
enum class ObjectType_Old {
    ShoeParticle = 0,
    SwitchParticle = 1,
    HammerParticle = 2,
    PicaxeParticle = 3,
    OarSplashParticle = 4,
    AxeParticle = 5,
    OarGroundParticle = 6,
    OtherSplashParticle = 7,
    LogParticle = 8,
    CoinParticle = 9,
    ConfettiParticle = 10  // the burst over the player at a won finish
};

// The names follow the values, which run from 0 without a gap: position 9 is CoinParticle, value
// 9.
template <>
struct EnumNames<ObjectType_Old> {
    static std::vector<std::string> Get() {
        return {"ShoeParticle",      "SwitchParticle", "HammerParticle",    "PicaxeParticle",
                "OarSplashParticle", "AxeParticle",    "OarGroundParticle", "OtherSplashParticle",
                "LogParticle",       "CoinParticle",   "ConfettiParticle"};
    }
};
