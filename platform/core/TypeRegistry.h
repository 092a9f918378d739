#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Fields.h"

class Component;

// A method that scene data may bind (button clicks, event lists) or the input script may call.
struct MethodInfo {
    std::string name;
    std::vector<const FieldType*> params;
    std::function<void(Component&, const std::vector<nlohmann::json>&)> invoke;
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
class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <class T>
    TypeBuilder<T> Register(const std::string& name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Of(const Component& component) const;
    std::vector<const TypeInfo*> All() const;
    std::unique_ptr<Component> Create(std::string_view name) const;

    // Finds the first component of the named type on the object (derived types count).
    Component* FindOn(GameObject& object, std::string_view typeName) const;

private:
    TypeInfo& Add(TypeInfo info);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
};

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

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class R, class Base, class... Args>
        requires std::is_base_of_v<Base, T>
    TypeBuilder& Method(const std::string& name, R (Base::*method)(Args...)) {
        MethodInfo m;
        m.name = name;
        m.params = {&FieldTypeOf<std::decay_t<Args>>()...};
        m.invoke = [method, name](Component& component, const std::vector<nlohmann::json>& args) {
            if (args.size() != sizeof...(Args))
                throw BindError(name + " takes " + std::to_string(sizeof...(Args)) + " argument(s), " +
                                std::to_string(args.size()) + " given");
            T& self = dynamic_cast<T&>(component);
            Invoke(self, method, args, std::index_sequence_for<Args...>{});
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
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
