#pragma once

#include <concepts>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Component;
class GameObject;

// A load error: the message names the file, the object path and the field.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by a codec for a value of the wrong shape; the loader adds where it happened.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a codec needs while reading: references are resolved once the whole tree exists.
class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    // `value` is the authored reference ({"ref": "id"}); assign runs after the tree is built,
    // with the object it names (never null: an unknown id is a load error).
    virtual void ResolveObjectLater(const nlohmann::json& value, std::function<void(GameObject&)> assign) = 0;
    // The field path being read, for messages ("onClick[0].target").
    virtual std::string fieldPath() const = 0;
    // Readers mark the field or list element they step into (".target", "[0]"), so that a
    // reference resolved later can still name where it was written.
    virtual void EnterField(const std::string& segment) { (void)segment; }
    virtual void LeaveField() {}
};

// Marks one step of the field path for as long as it lives.
class FieldScope {
public:
    FieldScope(FieldReadContext& context, const std::string& segment) : context_(context) {
        context_.EnterField(segment);
    }
    ~FieldScope() { context_.LeaveField(); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

private:
    FieldReadContext& context_;
};

// What a codec needs while writing (cloning a live object or listing fields).
class FieldWriteContext {
public:
    virtual ~FieldWriteContext() = default;
    virtual nlohmann::json ObjectRef(GameObject* object) = 0;  // null for absent
};

// What a codec needs while copying a live value into a copy of its object tree (a lane copy of
// the road): references are re-pointed once the whole copy exists. A codec without a Copy of its
// own goes through its authored form, which this context reads and writes as well.
class FieldCopyContext : public FieldReadContext, public FieldWriteContext {
public:
    // `assign` runs once the whole copy exists, with the copy of `original` when it lies inside
    // the copied tree, else with `original` itself.
    virtual void RemapLater(GameObject& original, std::function<void(GameObject&)> assign) = 0;

    nlohmann::json ObjectRef(GameObject* object) override;
    void ResolveObjectLater(const nlohmann::json& value, std::function<void(GameObject&)> assign) override;
    std::string fieldPath() const override { return {}; }

    // The asset that a shared asset of the original stands for in the copy, looked up by `find`
    // once per copy: a road names the same few materials from hundreds of objects.
    template <class T>
    std::shared_ptr<T> SameAsset(const std::shared_ptr<T>& original,
                                 const std::function<std::shared_ptr<T>()>& find) {
        auto [it, fresh] = assets_.try_emplace(original.get());
        if (fresh) {
            try {
                it->second = find();
            } catch (...) {
                assets_.erase(it);
                throw;
            }
        }
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(it->second));
    }

private:
    std::vector<GameObject*> written_;  // objects named by the authored form, by index
    std::unordered_map<const void*, std::shared_ptr<const void>> assets_;
};

// One C++ type that authored fields can have: how to read, write, copy and name it.
struct FieldType {
    std::string name;
    void (*read)(const nlohmann::json&, void*, FieldReadContext&);
    void (*write)(nlohmann::json&, const void*, FieldWriteContext&);
    std::vector<std::string> enumNames;  // for enumerations with names
    // Null: copied by writing the value and reading it back.
    void (*copy)(void* copy, const void* original, FieldCopyContext&) = nullptr;
};

// Names for an enumeration, so data and the input script may use them (index = value).
template <class E>
struct EnumNames {
    static std::vector<std::string> Get() { return {}; }
};

template <class T>
struct Codec;

template <class T>
const FieldType& FieldTypeOf();

// Gives `copy` what writing `original` and reading it back gives, directly where the codec has
// a Copy, else through the authored form.
template <class T>
void CopyValue(T& copy, const T& original, FieldCopyContext& context) {
    if constexpr (requires { Codec<T>::Copy(copy, original, context); }) {
        Codec<T>::Copy(copy, original, context);
    } else {
        nlohmann::json authored;
        Codec<T>::Write(authored, original, context);
        Codec<T>::Read(authored, copy, context);
    }
}

// Visits the authored fields of a component or record, in declaration order.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    template <class T>
    void operator()(const char* name, T& value) {
        Visit(name, &value, FieldTypeOf<T>());
    }
    virtual void Visit(const char* name, void* value, const FieldType& type) = 0;
};

// A plain record with authored fields (a value type that declares Fields).
template <class T>
concept FieldRecord = !std::is_base_of_v<Component, T> && requires(T & t, FieldVisitor& v) {
    t.Fields(v);
};

void ReadRecordFields(const nlohmann::json& json, FieldReadContext& context,
                      const std::function<void(FieldVisitor&)>& fields, const char* recordName);
void WriteRecordFields(nlohmann::json& json, FieldWriteContext& context,
                       const std::function<void(FieldVisitor&)>& fields);
// Copies the fields of a record or component by name, as writing and reading them would.
void CopyRecordFields(FieldCopyContext& context, const std::function<void(FieldVisitor&)>& copyFields,
                      const std::function<void(FieldVisitor&)>& originalFields);

[[noreturn]] void ThrowFieldError(const std::string& expected, const nlohmann::json& got);

// Finds the component of type T on an object for a typed reference.
Component* FindComponentForRef(GameObject& object, const std::function<Component*(GameObject&)>& find,
                               const std::string& typeName);
GameObject* OwnerOf(Component* component);

template <>
struct Codec<bool> {
    static std::string Name() { return "bool"; }
    static void Read(const nlohmann::json& j, bool& v, FieldReadContext&) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number_integer())
            v = j.get<long long>() != 0;
        else
            ThrowFieldError("true or false", j);
    }
    static void Write(nlohmann::json& j, const bool& v, FieldWriteContext&) { j = v; }
    static void Copy(bool& copy, const bool& original, FieldCopyContext&) { copy = original; }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Codec<T> {
    static std::string Name() { return "int"; }
    static void Read(const nlohmann::json& j, T& v, FieldReadContext&) {
        if (j.is_number_integer())
            v = static_cast<T>(j.get<long long>());
        else if (j.is_number_float() &&
                 j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>())))
            v = static_cast<T>(j.get<double>());
        else
            ThrowFieldError("a whole number", j);
    }
    static void Write(nlohmann::json& j, const T& v, FieldWriteContext&) { j = v; }
    static void Copy(T& copy, const T& original, FieldCopyContext&) { copy = original; }
};

template <class T>
requires std::is_floating_point_v<T>
struct Codec<T> {
    static std::string Name() { return "float"; }
    static void Read(const nlohmann::json& j, T& v, FieldReadContext&) {
        if (!j.is_number()) ThrowFieldError("a number", j);
        v = j.get<T>();
    }
    static void Write(nlohmann::json& j, const T& v, FieldWriteContext&) { j = v; }
    static void Copy(T& copy, const T& original, FieldCopyContext&) { copy = original; }
};

template <>
struct Codec<std::string> {
    static std::string Name() { return "string"; }
    static void Read(const nlohmann::json& j, std::string& v, FieldReadContext&) {
        if (j.is_null())
            v.clear();
        else if (j.is_string())
            v = j.get<std::string>();
        else
            ThrowFieldError("a text", j);
    }
    static void Write(nlohmann::json& j, const std::string& v, FieldWriteContext&) { j = v; }
    static void Copy(std::string& copy, const std::string& original, FieldCopyContext&) { copy = original; }
};

template <int N>
struct VecCodec {
    template <class V>
    static void Read(const nlohmann::json& j, V& v) {
        if (!j.is_array() || j.size() != N) ThrowFieldError("a list of " + std::to_string(N) + " numbers", j);
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) ThrowFieldError("a list of " + std::to_string(N) + " numbers", j);
            v[i] = j[i].get<float>();
        }
    }
    template <class V>
    static void Write(nlohmann::json& j, const V& v) {
        j = nlohmann::json::array();
        for (int i = 0; i < N; ++i) j.push_back(v[i]);
    }
};

template <>
struct Codec<glm::vec2> {
    static std::string Name() { return "vec2"; }
    static void Read(const nlohmann::json& j, glm::vec2& v, FieldReadContext&) { VecCodec<2>::Read(j, v); }
    static void Write(nlohmann::json& j, const glm::vec2& v, FieldWriteContext&) { VecCodec<2>::Write(j, v); }
    static void Copy(glm::vec2& copy, const glm::vec2& original, FieldCopyContext&) { copy = original; }
};
template <>
struct Codec<glm::vec3> {
    static std::string Name() { return "vec3"; }
    static void Read(const nlohmann::json& j, glm::vec3& v, FieldReadContext&) { VecCodec<3>::Read(j, v); }
    static void Write(nlohmann::json& j, const glm::vec3& v, FieldWriteContext&) { VecCodec<3>::Write(j, v); }
    static void Copy(glm::vec3& copy, const glm::vec3& original, FieldCopyContext&) { copy = original; }
};
template <>
struct Codec<glm::vec4> {
    static std::string Name() { return "vec4"; }
    static void Read(const nlohmann::json& j, glm::vec4& v, FieldReadContext&) { VecCodec<4>::Read(j, v); }
    static void Write(nlohmann::json& j, const glm::vec4& v, FieldWriteContext&) { VecCodec<4>::Write(j, v); }
    static void Copy(glm::vec4& copy, const glm::vec4& original, FieldCopyContext&) { copy = original; }
};

// Rotations are authored as euler degrees [x, y, z] (or a quaternion [x, y, z, w]).
template <>
struct Codec<glm::quat> {
    static std::string Name() { return "rotation"; }
    static void Read(const nlohmann::json& j, glm::quat& v, FieldReadContext&);
    static void Write(nlohmann::json& j, const glm::quat& v, FieldWriteContext&);
    // Reading a quaternion back normalises it.
    static void Copy(glm::quat& copy, const glm::quat& original, FieldCopyContext&) {
        copy = glm::normalize(original);
    }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static std::string Name() { return "enum"; }
    static void Read(const nlohmann::json& j, E& v, FieldReadContext&) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        if (j.is_string()) {
            std::vector<std::string> names = EnumNames<E>::Get();
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    v = static_cast<E>(i);
                    return;
                }
        }
        ThrowFieldError("one of the names or numbers of the enumeration", j);
    }
    static void Write(nlohmann::json& j, const E& v, FieldWriteContext&) { j = static_cast<int>(v); }
    static void Copy(E& copy, const E& original, FieldCopyContext&) {
        copy = static_cast<E>(static_cast<int>(original));
    }
};

// Raw authored data, kept as it stands (arguments of bound calls).
template <>
struct Codec<nlohmann::json> {
    static std::string Name() { return "data"; }
    static void Read(const nlohmann::json& j, nlohmann::json& v, FieldReadContext&) { v = j; }
    static void Write(nlohmann::json& j, const nlohmann::json& v, FieldWriteContext&) { j = v; }
    static void Copy(nlohmann::json& copy, const nlohmann::json& original, FieldCopyContext&) {
        copy = original;
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string Name() { return "list<" + Codec<T>::Name() + ">"; }
    static void Read(const nlohmann::json& j, std::vector<T>& v, FieldReadContext& context) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_array()) ThrowFieldError("a list", j);
        // Elements must not move once read: references resolved later point into them.
        v.clear();
        v.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            v.emplace_back();
            FieldScope scope(context, "[" + std::to_string(i) + "]");
            try {
                Codec<T>::Read(j[i], v.back(), context);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]" +
                                 (e.what()[0] == '.' || e.what()[0] == '[' ? "" : ": ") + e.what());
            }
        }
    }
    static void Write(nlohmann::json& j, const std::vector<T>& v, FieldWriteContext& context) {
        j = nlohmann::json::array();
        for (const T& element : v) {
            nlohmann::json item;
            Codec<T>::Write(item, element, context);
            j.push_back(std::move(item));
        }
    }
    static void Copy(std::vector<T>& copy, const std::vector<T>& original, FieldCopyContext& context) {
        // As when reading: each element starts from its default and must not move afterwards.
        copy.clear();
        copy.reserve(original.size());
        for (const T& element : original) {
            copy.emplace_back();
            CopyValue(copy.back(), element, context);
        }
    }
};

// A reference to a scene object or component: {"ref": "localId"} or null.
template <class T>
struct Codec<Ref<T>> {
    static std::string Name() {
        if constexpr (std::is_same_v<T, GameObject>)
            return "object";
        else
            return "ref<" + DemangledName(typeid(T)) + ">";
    }
    static void Read(const nlohmann::json& j, Ref<T>& v, FieldReadContext& context) {
        v = nullptr;
        if (j.is_null()) return;
        if (!j.is_object() || !(j.contains("ref") || j.contains("external")))
            ThrowFieldError("a reference {\"ref\": \"id\"} or null", j);
        Ref<T>* slot = &v;
        context.ResolveObjectLater(j, [slot](GameObject& object) { Assign(*slot, object); });
    }
    static void Write(nlohmann::json& j, const Ref<T>& v, FieldWriteContext& context) {
        j = context.ObjectRef(Target(v));
    }
    static void Copy(Ref<T>& copy, const Ref<T>& original, FieldCopyContext& context) {
        copy = nullptr;
        GameObject* target = Target(original);
        if (!target) return;
        Ref<T>* slot = &copy;
        context.RemapLater(*target, [slot](GameObject& object) { Assign(*slot, object); });
    }

private:
    // A component is referred to through its object: what the reference reaches there is the
    // object's first component of the type.
    static GameObject* Target(const Ref<T>& v) {
        if constexpr (std::is_same_v<T, GameObject>)
            return v.get();
        else
            return v ? OwnerOf(v.get()) : nullptr;
    }
    static void Assign(Ref<T>& slot, GameObject& object) {
        if constexpr (std::is_same_v<T, GameObject>) {
            slot = &object;
        } else {
            Component* c = FindComponentForRef(
                object, [](GameObject& o) -> Component* { return o.GetComponent<T>(); },
                DemangledName(typeid(T)));
            slot = dynamic_cast<T*>(c);
        }
    }
};

template <FieldRecord T>
struct Codec<T> {
    static std::string Name() { return DemangledName(typeid(T)); }
    static void Read(const nlohmann::json& j, T& v, FieldReadContext& context) {
        ReadRecordFields(
            j, context, [&v](FieldVisitor& visitor) { v.Fields(visitor); }, nullptr);
    }
    static void Write(nlohmann::json& j, const T& v, FieldWriteContext& context) {
        WriteRecordFields(j, context, [&v](FieldVisitor& visitor) { const_cast<T&>(v).Fields(visitor); });
    }
    static void Copy(T& copy, const T& original, FieldCopyContext& context) {
        CopyRecordFields(
            context, [&copy](FieldVisitor& visitor) { copy.Fields(visitor); },
            [&original](FieldVisitor& visitor) { const_cast<T&>(original).Fields(visitor); });
    }
};

template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type = [] {
        FieldType t;
        t.name = Codec<T>::Name();
        t.read = [](const nlohmann::json& j, void* value, FieldReadContext& context) {
            Codec<T>::Read(j, *static_cast<T*>(value), context);
        };
        t.write = [](nlohmann::json& j, const void* value, FieldWriteContext& context) {
            Codec<T>::Write(j, *static_cast<const T*>(value), context);
        };
        t.copy = [](void* copy, const void* original, FieldCopyContext& context) {
            CopyValue(*static_cast<T*>(copy), *static_cast<const T*>(original), context);
        };
        if constexpr (std::is_enum_v<T>) t.enumNames = EnumNames<T>::Get();
        return t;
    }();
    return type;
}
