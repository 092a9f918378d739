#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/Fields.h"

class Component;

// A method that scene data may bind (button clicks, event lists) or the input script may call.
struct MethodInfo {
    std::string name;
    std::vector<const FieldType*> params;
    // With arguments written in data or in the input script; a method whose parameters only the
    // engine can supply (a collider, a collision report) raises BindError here.
    std::function<void(Component&, const std::vector<nlohmann::json>&)> invoke;
    // The parameters as C++ types (references and const removed), and a call with typed runtime
    // arguments: one pointer per parameter, each to a live value of exactly that type. Typed
    // event lists use it to pass what a contact hands them.
    std::vector<const std::type_info*> argTypes;
    std::function<void(Component&, std::span<void* const>)> invokeTyped;

    bool TakesArguments(std::span<const std::type_info* const> types) const;
    // "(Collider, GameObject)", for messages.
    static std::string ArgumentList(std::span<const std::type_info* const> types);
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;  // of this type or derived from it
    std::vector<MethodInfo> methods;

    const MethodInfo* FindMethod(std::string_view method) const;
    // Turns one word of the input script into an argument of the method's parameter type.
    static nlohmann::json ArgumentFromText(const FieldType& type, const std::string& text);
};

// Raised when a bound call has no method or wrong arguments.
class BindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class TypeBuilder;

// Every component type that data can name. Types are registered explicitly at start-up.
// Plain data records that data names by kind (assets that are not components) are registered
// here too, each under the base class its loader asks for.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <class T>
    TypeBuilder<T> Register(const std::string& name);

    template <class Base, class T>
    requires std::derived_from<T, Base> && std::default_initializable<T>
    void RegisterKind(const std::string& name);
    // A new record of the named kind, or null when no kind of that name is registered under Base.
    template <class Base>
    std::shared_ptr<Base> CreateKind(std::string_view name) const;
    // The kinds registered under Base, in the order they were registered.
    template <class Base>
    std::vector<std::string> KindNames() const;

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Of(const Component& component) const;
    std::vector<const TypeInfo*> All() const;
    std::unique_ptr<Component> Create(std::string_view name) const;

    // Finds the first component of the named type on the object (derived types count).
    Component* FindOn(GameObject& object, std::string_view typeName) const;

private:
    struct Kind {
        std::string name;
        std::type_index type;
        // The record as a shared_ptr<Base> of the base it is filed under, held as void.
        std::function<std::shared_ptr<void>()> create;
    };

    TypeInfo& Add(TypeInfo info);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::type_index, std::vector<Kind>> kindsByBase_;
};

class GameObject;

// What a call bound in scene data reaches: its component on the target and the method.
struct BoundMethod {
    Component& component;
    const MethodInfo& method;
};
// Finds the component and method a bound call names on its target; throws MissingReference when
// the target or its component is gone, BindError when the method is not bindable.
BoundMethod ResolveBoundCall(GameObject* target, const std::string& component, const std::string& method);
// The registered method a call names, checked when scene data loads; throws FieldError naming
// the call's place in its list (`where`, e.g. "[0]").
const MethodInfo& FindBindableMethod(const std::string& component, const std::string& method,
                                     const std::string& where);

template <class Arg>
std::decay_t<Arg> ConvertArgument(const nlohmann::json& value, size_t index);

class NullReadContext : public FieldReadContext {
public:
    void ResolveObjectLater(const nlohmann::json&, std::function<void(GameObject&)>) override {
        throw FieldError("references cannot be passed as arguments");
    }
    std::string fieldPath() const override { return {}; }
};

template <class Arg>
std::decay_t<Arg> ConvertArgument(const nlohmann::json& value, size_t index) {
    std::decay_t<Arg> result{};
    NullReadContext context;
    try {
        Codec<std::decay_t<Arg>>::Read(value, result, context);
    } catch (const FieldError& e) {
        throw BindError("argument " + std::to_string(index + 1) + ": " + e.what());
    }
    return result;
}

// A parameter type that data can spell (it has a field codec).
template <class A>
concept AuthoredArgument = requires {
    Codec<std::decay_t<A>>::Name();
};

// Stands for a parameter that only the engine supplies at run time; data cannot write one.
template <class A>
const FieldType& RuntimeArgumentType() {
    static const FieldType type = [] {
        FieldType t;
        t.name = DemangledName(typeid(A));
        t.read = [](const nlohmann::json&, void*, FieldReadContext&) {
            throw FieldError("a " + DemangledName(typeid(A)) +
                             " is passed by the engine and cannot be written in data");
        };
        t.write = [](nlohmann::json& j, const void*, FieldWriteContext&) { j = nullptr; };
        return t;
    }();
    return type;
}

template <class A>
const FieldType& ParameterType() {
    if constexpr (AuthoredArgument<A>)
        return FieldTypeOf<std::decay_t<A>>();
    else
        return RuntimeArgumentType<std::decay_t<A>>();
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class R, class Base, class... Args>
    requires std::is_base_of_v<Base, T> TypeBuilder& Method(const std::string& name,
                                                            R (Base::*method)(Args...)) {
        MethodInfo m;
        m.name = name;
        m.params = {&ParameterType<Args>()...};
        m.invoke = [method, name](Component& component, const std::vector<nlohmann::json>& args) {
            if constexpr ((AuthoredArgument<Args> && ...)) {
                if (args.size() != sizeof...(Args))
                    throw BindError(name + " takes " + std::to_string(sizeof...(Args)) + " argument(s), " +
                                    std::to_string(args.size()) + " given");
                T& self = dynamic_cast<T&>(component);
                Invoke(self, method, args, std::index_sequence_for<Args...>{});
            } else {
                (void)component;
                (void)args;
                (void)method;
                throw BindError(
                    name + " takes arguments that only the engine passes (bind it in a contact event list)");
            }
        };
        m.argTypes = {&typeid(std::decay_t<Args>)...};
        m.invokeTyped = [method, name](Component& component, std::span<void* const> args) {
            if (args.size() != sizeof...(Args))
                throw BindError(name + " takes " + std::to_string(sizeof...(Args)) + " argument(s), " +
                                std::to_string(args.size()) + " given");
            T& self = dynamic_cast<T&>(component);
            InvokeTyped(self, method, args, std::index_sequence_for<Args...>{});
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    template <class R, class Base, class... Args, size_t... I>
    static void InvokeTyped(T& self, R (Base::*method)(Args...), [[maybe_unused]] std::span<void* const> args,
                            std::index_sequence<I...>) {
        (self.*method)(*static_cast<std::decay_t<Args>*>(args[I])...);
    }
    template <class R, class Base, class... Args, size_t... I>
    static void Invoke(T& self, R (Base::*method)(Args...), const std::vector<nlohmann::json>& args,
                       std::index_sequence<I...>) {
        (self.*method)(ConvertArgument<Args>(args[I], I)...);
    }
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Register(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        if (it->second->type != std::type_index(typeid(T)))
            throw std::logic_error("component type name \"" + name + "\" registered twice");
        it->second->methods.clear();  // re-registration (tests) starts the method list afresh
        return TypeBuilder<T>(*it->second);
    }
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return TypeBuilder<T>(Add(std::move(info)));
}

template <class Base, class T>
requires std::derived_from<T, Base> && std::default_initializable<T>
void TypeRegistry::RegisterKind(const std::string& name) {
    std::vector<Kind>& kinds = kindsByBase_[std::type_index(typeid(Base))];
    for (const Kind& kind : kinds)
        if (kind.name == name) {
            if (kind.type != std::type_index(typeid(T)))
                throw std::logic_error("kind name \"" + name + "\" registered twice");
            return;
        }
    kinds.push_back({name, typeid(T),
                     [] { return std::shared_ptr<void>(std::shared_ptr<Base>(std::make_shared<T>())); }});
}

template <class Base>
std::shared_ptr<Base> TypeRegistry::CreateKind(std::string_view name) const {
    auto it = kindsByBase_.find(std::type_index(typeid(Base)));
    if (it == kindsByBase_.end()) return nullptr;
    for (const Kind& kind : it->second)
        if (kind.name == name) return std::static_pointer_cast<Base>(kind.create());
    return nullptr;
}

template <class Base>
std::vector<std::string> TypeRegistry::KindNames() const {
    std::vector<std::string> names;
    if (auto it = kindsByBase_.find(std::type_index(typeid(Base))); it != kindsByBase_.end())
        for (const Kind& kind : it->second) names.push_back(kind.name);
    return names;
}
