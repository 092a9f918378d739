/*
 * Reads and writes sound object references and sorts a sound by how many variations it has. A
 * reference read from a path becomes an object that keeps the path, and writing checks for that
 * type to put the path back instead of the fields.
 */
#include "sound/SoundObject.h"

#include "platform/resources/Resources.h"

SoundObject::soundObjectType SoundObject::ObjectType() {
    if (clip.empty())
        objectType = soundObjectType::empty;
    else if (clip.size() == 1)
        objectType = soundObjectType::single;
    else
        objectType = soundObjectType::multiple;
    return objectType;
}

namespace {
// Remembers where an asset came from, so that writing it back names the same file.
struct LoadedSoundObject : SoundObject {
    std::string path;
};
}  // namespace

// The result is assigned only at the end, so a read that throws leaves v null. Each read of a path
// builds its own object, even when two fields name the same asset.
void Codec<SoundObjectRef>::Read(const nlohmann::json& j, SoundObjectRef& v, FieldReadContext& context) {
    v = nullptr;
    if (j.is_null()) return;
    if (j.is_object()) {
        auto object = std::make_shared<SoundObject>();
        Codec<SoundObject>::Read(j, *object, context);
        v = object;
        return;
    }
    if (!j.is_string()) ThrowFieldError("a sound object path or a sound object", j);
    const std::string path = j.get<std::string>();
    nlohmann::json data;
    try {
        data = Resources::LoadJson(path);
    } catch (const LoadError& e) {
        throw FieldError(e.what());
    }
    auto object = std::make_shared<LoadedSoundObject>();
    object->path = path;
    try {
        Codec<SoundObject>::Read(data, *object, context);
    } catch (const FieldError& e) {
        // Errors inside the asset get its file path in front, since the field that failed is there
        // and not in the file holding the reference.
        throw FieldError("in " + Resources::FilePath(path).string() + ": " + e.what());
    }
    v = object;
}

void Codec<SoundObjectRef>::Write(nlohmann::json& j, const SoundObjectRef& v, FieldWriteContext& context) {
    if (!v) {
        j = nullptr;
    } else if (auto* loaded = dynamic_cast<const LoadedSoundObject*>(v.get())) {
        j = loaded->path;
    } else {
        Codec<SoundObject>::Write(j, *v, context);
    }
}
