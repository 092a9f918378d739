#pragma once

#include "platform/core/Fields.h"

// An integer pair (x, y), authored as [x, y]; the level lists use it for inclusive intervals.
struct Vector2Int {
    int x = 0;
    int y = 0;

    bool operator==(const Vector2Int&) const = default;
};

template <>
struct Codec<Vector2Int> {
    static std::string Name() { return "int pair"; }
    static void Read(const nlohmann::json& j, Vector2Int& v, FieldReadContext&) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
            ThrowFieldError("a pair of whole numbers [x, y]", j);
        v.x = j[0].get<int>();
        v.y = j[1].get<int>();
    }
    static void Write(nlohmann::json& j, const Vector2Int& v, FieldWriteContext&) {
        j = nlohmann::json::array({v.x, v.y});
    }
};
