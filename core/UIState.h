/*
 * Numbers the interface states and names them in value order; None is 4, not 0.
 */
#pragma once

#include "platform/core/Fields.h"

enum class UIState { BeforeGame = 0, Ingame = 1, Win = 2, Fail = 3, None = 4, Bonus = 5, falan = 6 };

template <>
struct EnumNames<UIState> {
    static std::vector<std::string> Get() {
        return {"BeforeGame", "Ingame", "Win", "Fail", "None", "Bonus", "falan"};
    }
};
