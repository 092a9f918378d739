#pragma once

#include "platform/core/Fields.h"
#include "platform/tween/AnimationCurve.h"

// A designer curve field: authored inline ({"keys": [...]} or [[t, v], ...]) or as the resource
// path of a curve file ("Curves/Bump").
template <>
struct Codec<AnimationCurve> {
    static std::string Name() { return "curve"; }
    static void Read(const nlohmann::json& j, AnimationCurve& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const AnimationCurve& v, FieldWriteContext& context);
};
