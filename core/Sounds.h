/*
 * Numbers the sound keys, such as the one a caller hands to PlaySound, and gives each a text name.
 */
#pragma once

#include "platform/core/Fields.h"

enum class Sounds {
    _Custom = 0,
    _NoChange = 1,
    HammerWall = 2,
    HammerDefault = 3,
    ShoeGround = 4,
    WaterSplash = 5,
    Pickaxe = 6,
    OarGround = 7,
    OarWater = 8,
    Axe_Default = 9,
    Axe_Wood = 10,
    CoinPickUp = 11,
    // The panels' sounds.
    ButtonTap = 12,
    CountdownBeep = 13,
    CountdownGo = 14,
    WinJingle = 15,
    FailSting = 16,
    CoinTick = 17,
    UpgradeBuy = 18
};

// List position equals value, so CoinPickUp, 11, is the twelfth name. A key added in one list
// needs its place in the other.
template <>
struct EnumNames<Sounds> {
    static std::vector<std::string> Get() {
        return {"_Custom",     "_NoChange",  "HammerWall", "HammerDefault", "ShoeGround",
                "WaterSplash", "Pickaxe",    "OarGround",  "OarWater",      "Axe_Default",
                "Axe_Wood",    "CoinPickUp", "ButtonTap",  "CountdownBeep", "CountdownGo",
                "WinJingle",   "FailSting",  "CoinTick",   "UpgradeBuy"};
    }
};
