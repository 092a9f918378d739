#include "platform/core/TypedEventList.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

void TypedEventListBase::Validate(const std::vector<TypedCall>& calls, std::span<const std::type_info* const> types) {
    for (size_t i = 0; i < calls.size(); ++i) {
        const TypedCall& call = calls[i];
        std::string where = "[" + std::to_string(i) + "]";
        const TypeInfo* type = TypeRegistry::Get().Find(call.component);
        if (!type) throw FieldError(where + ".component: unknown component type \"" + call.component + "\"");
        const MethodInfo* method = type->FindMethod(call.method);
        if (!method)
            throw FieldError(where + ".method: " + call.component + " has no bindable method \"" + call.method + "\"");
        if (!method->TakesArguments(types))
            throw FieldError(where + ".method: " + call.component + "." + call.method + " takes " +
                             MethodInfo::ArgumentList(method->argTypes) + ", this list passes " +
                             MethodInfo::ArgumentList(types));
    }
}

void TypedEventListBase::InvokeCalls(std::span<const std::type_info* const> types, std::span<void* const> args) const {
    std::vector<TypedCall> bound = calls;
    for (const TypedCall& call : bound) {
        try {
            GameObject* target = call.target.get();
            if (!target) throw MissingReference("its target object is missing or destroyed");
            Component* component = TypeRegistry::Get().FindOn(*target, call.component);
            if (!component) throw MissingReference("\"" + target->name() + "\" has no " + call.component);
            const MethodInfo* method = component->type() ? component->type()->FindMethod(call.method) : nullptr;
            if (!method) method = TypeRegistry::Get().Find(call.component)->FindMethod(call.method);
            if (!method) throw BindError(call.component + " has no bindable method " + call.method);
            if (!method->TakesArguments(types))
                throw BindError(call.method + " takes " + MethodInfo::ArgumentList(method->argTypes) +
                                ", this list passes " + MethodInfo::ArgumentList(types));
            method->invokeTyped(*component, args);
        } catch (const std::exception& e) {
            Log::Error("bound call " + call.component + "." + call.method + ": " + e.what());
        }
    }
}

void TypedEventListBase::ReportListenerError(const std::exception& e) {
    Log::Error(std::string("event listener: ") + e.what());
}
