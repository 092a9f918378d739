#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "sound/SoundPreset.h"

// A data asset: one sound with its variations; a variation's ID is its position in `clip`.
class SoundObject {
public:
    enum class soundObjectType { single = 0, multiple = 1, empty = 2 };

    virtual ~SoundObject() = default;

    std::string Name;
    std::vector<SoundPreset> clip;

    // empty, single or multiple by the number of variations (also cached in objectType).
    soundObjectType ObjectType();
    int variationAmount() const { return static_cast<int>(clip.size()); }

    void Fields(FieldVisitor& visit) {
        visit("Name", Name);
        visit("clip", clip);
    }

private:
    soundObjectType objectType = soundObjectType::empty;
};

using SoundObjectRef = std::shared_ptr<SoundObject>;

template <>
struct EnumNames<SoundObject::soundObjectType> {
    static std::vector<std::string> Get() { return {"single", "multiple", "empty"}; }
};

// A sound object field is authored as the asset's resource path ("Sounds/Coin"), or inline as
// the asset's own fields; null leaves it unset.
template <>
struct Codec<SoundObjectRef> {
    static std::string Name() { return "sound object"; }
    static void Read(const nlohmann::json& j, SoundObjectRef& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const SoundObjectRef& v, FieldWriteContext& context);
};
