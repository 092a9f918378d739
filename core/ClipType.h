#pragma once

#include "platform/core/Fields.h"

// Add fills ground back in, Sub cuts it out.
enum class ClipType { Add = 0, Sub = 1 };

template <>
struct EnumNames<ClipType> {
    static std::vector<std::string> Get() { return {"Add", "Sub"}; }
};
