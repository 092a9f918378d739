/*
 * Reads a curve field from inline JSON or from the resource that a string names, and writes it
 * back as inline keys, so a curve read by path is saved without the path.
 */
#include "platform/tween/CurveField.h"

#include <nlohmann/json.hpp>

#include "platform/resources/Resources.h"

void Codec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& v, FieldReadContext&) {
    try {
        if (j.is_string()) {
            std::string path = j.get<std::string>();
            // The file path goes in as `where`, so errors name it.
            v = AnimationCurve::FromJson(Resources::LoadJson(path), Resources::FilePath(path).string());
        } else {
            v = AnimationCurve::FromJson(j, "curve");
        }
    } catch (const LoadError& e) {
        throw FieldError(e.what());
    } catch (const std::runtime_error& e) {
        throw FieldError(e.what());
    }
}

void Codec<AnimationCurve>::Write(nlohmann::json& j, const AnimationCurve& v, FieldWriteContext&) {
    j = v.ToJson();
}
