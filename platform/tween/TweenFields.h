#pragma once

#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"

// Easings and rotate modes as authored fields: by enumerator name ("Linear", "FastBeyond360")
// or by number. Include this header wherever such a field is declared.
template <>
struct EnumNames<Ease> {
    static std::vector<std::string> Get() {
        std::vector<std::string> names;
        for (Ease ease : AllEases()) names.emplace_back(EaseName(ease));
        return names;
    }
};

template <>
struct EnumNames<RotateMode> {
    static std::vector<std::string> Get() {
        return {"Fast", "FastBeyond360", "WorldAxisAdd", "LocalAxisAdd"};
    }
};
