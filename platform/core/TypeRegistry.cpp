/*
 * Holds the table of component types that data can name and turns a component name and a method
 * name into something callable. FindBindableMethod checks a bound call against the named type
 * alone, while ResolveBoundCall looks for the component on a live object. Both use the single
 * registry behind Get, so types have to be registered first. Plain lookups answer an unknown name
 * with null, which the two binding functions turn into exceptions.
 */
#include "platform/core/TypeRegistry.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const MethodInfo& m : methods)
        if (m.name == method) return &m;
    return nullptr;
}

// Types must match exactly and in order. A base class parameter does not accept a derived
// argument, because invokeTyped casts the raw pointers without converting them.
bool MethodInfo::TakesArguments(std::span<const std::type_info* const> types) const {
    if (types.size() != argTypes.size()) return false;
    for (size_t i = 0; i < types.size(); ++i)
        if (*types[i] != *argTypes[i]) return false;
    return true;
}

std::string MethodInfo::ArgumentList(std::span<const std::type_info* const> types) {
    std::string list = "(";
    for (size_t i = 0; i < types.size(); ++i) list += (i ? ", " : "") + DemangledName(*types[i]);
    return list + ")";
}

nlohmann::json TypeInfo::ArgumentFromText(const FieldType& type, const std::string& text) {
    if (type.name == "int" || type.name == "float") {
        char* end = nullptr;
        double number = std::strtod(text.c_str(), &end);
        // For empty text strtod stops at the terminator just as after a full parse, so emptiness
        // needs its own test. It also reads words such as "inf" and "nan", which isfinite rejects.
        if (text.empty() || *end != '\0' || !std::isfinite(number))
            throw BindError("\"" + text + "\" is not a number");
        if (type.name == "int") {
            // "3.0" and "1e3" pass as 3 and 1000, while "3.5" fails.
            if (number != std::trunc(number) || number < INT_MIN || number > INT_MAX)
                throw BindError("\"" + text + "\" is not a whole number");
            return static_cast<long long>(number);
        }
        return number;
    }
    if (type.name == "bool") {
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
        throw BindError("\"" + text + "\" is not true or false");
    }
    if (type.name == "string") return text;
    if (type.name == "enum") {
        char* end = nullptr;
        long number = std::strtol(text.c_str(), &end, 10);
        // Text that is wholly a decimal number becomes a number; anything else is passed on as a
        // string, so an unknown name is not noticed here.
        if (!text.empty() && *end == '\0') return number;
        return text;
    }
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) throw BindError("\"" + text + "\" is not a value of type " + type.name);
    return parsed;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    // The TypeInfo keeps its heap address when the pointer moves into byName_, which owns it, so
    // byType_ and the returned reference stay valid.
    TypeInfo& added = *owned;
    byType_[added.type] = &added;
    byName_[added.name] = std::move(owned);
    return added;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Of(const Component& component) const {
    auto it = byType_.find(std::type_index(typeid(component)));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    for (const auto& [name, info] : byName_) all.push_back(info.get());
    return all;
}

std::unique_ptr<Component> TypeRegistry::Create(std::string_view name) const {
    const TypeInfo* info = Find(name);
    // Abstract types and those without a default constructor are registered with an empty create,
    // so they yield null too.
    if (!info || !info->create) return nullptr;
    return info->create();
}

Component* TypeRegistry::FindOn(GameObject& object, std::string_view typeName) const {
    const TypeInfo* info = Find(typeName);
    if (!info) return nullptr;
    for (const auto& c : object.components())
        if (info->isInstance(*c) && c->alive()) return c.get();
    return nullptr;
}

BoundMethod ResolveBoundCall(GameObject* target, const std::string& component, const std::string& method) {
    if (!target) throw MissingReference("its target object is missing or destroyed");
    Component* found = TypeRegistry::Get().FindOn(*target, component);
    if (!found) throw MissingReference("\"" + target->name() + "\" has no " + component);
    // The component may be of a type derived from the named one; its own method of that name wins.
    const MethodInfo* bound = found->type() ? found->type()->FindMethod(method) : nullptr;
    // Find cannot return null here, since FindOn has already found the same name in the registry.
    if (!bound) bound = TypeRegistry::Get().Find(component)->FindMethod(method);
    if (!bound) throw BindError(component + " has no bindable method " + method);
    return {*found, *bound};
}

const MethodInfo& FindBindableMethod(const std::string& component, const std::string& method,
                                     const std::string& where) {
    const TypeInfo* type = TypeRegistry::Get().Find(component);
    if (!type) throw FieldError(where + ".component: unknown component type \"" + component + "\"");
    const MethodInfo* bound = type->FindMethod(method);
    if (!bound)
        throw FieldError(where + ".method: " + component + " has no bindable method \"" + method + "\"");
    return *bound;
}
