/*
 * Defines the identifiers by which section pools are looked up, together with the text name of
 * each. The enumerators and the list of names are two parallel tables that have to be kept in step
 * by hand.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/Fields.h"

// The named section pools of the procedural pool.
enum class PoolName {
    PoolTypeA = 0,
    PoolTypeB = 1,
    PoolTypeC = 2,
    PoolTypeD = 3,
    PoolTypeE = 4,
    Deneme = 5,
    Bonus = 6,
    Pool0Level = 7,
    Pool1to5Level = 8,
    Pool5to10Level = 9,
    Pool10to15Level = 10,
    Pool15to20Level = 11,
    Pool20to25Level = 12,
    Pool25to30Level = 13,
    Pool30to35Level = 14,
    Pool35to40Level = 15,
    Pool40to45Level = 16,
    Pool45to50Level = 17,
    Pool50to55Level = 18,
    Pool55to60Level = 19,
    Pool60to65Level = 20,
    Pool65to70Level = 21,
    Pool70to75Level = 22,
    Pool75to80Level = 23,
    Pool80to85Level = 24,
    Pool85to90Level = 25,
    Pool90to95Level = 26,
    Pool95to100Level = 27,
};

template <>
struct EnumNames<PoolName> {
    // The enumerator values run from 0 to 27 without gaps and the strings stand in the same order,
    // so a string's position equals its value: Bonus is 6 and sits at position 6. An enumerator
    // added in the middle needs its name at the same position, or the names after it shift.
    static std::vector<std::string> Get() {
        return {"PoolTypeA",       "PoolTypeB",       "PoolTypeC",       "PoolTypeD",       "PoolTypeE",
                "Deneme",          "Bonus",           "Pool0Level",      "Pool1to5Level",   "Pool5to10Level",
                "Pool10to15Level", "Pool15to20Level", "Pool20to25Level", "Pool25to30Level", "Pool30to35Level",
                "Pool35to40Level", "Pool40to45Level", "Pool45to50Level", "Pool50to55Level", "Pool55to60Level",
                "Pool60to65Level", "Pool65to70Level", "Pool70to75Level", "Pool75to80Level", "Pool80to85Level",
                "Pool85to90Level", "Pool90to95Level", "Pool95to100Level"};
    }
};
