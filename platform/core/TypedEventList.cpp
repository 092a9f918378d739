/*
 * Checks and runs the calls that scene data binds to typed event lists. Validate compares each
 * method's parameters with the list's types, without needing the target object. InvokeCalls
 * resolves target, component and method afresh on each run, so a target that has gone missing
 * shows up as a logged error.
 */
#include "platform/core/TypedEventList.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

void TypedEventListBase::Validate(const std::vector<TypedCall>& calls,
                                  std::span<const std::type_info* const> types) {
    for (size_t i = 0; i < calls.size(); ++i) {
        const TypedCall& call = calls[i];
        std::string where = "[" + std::to_string(i) + "]";
        const MethodInfo* method = &FindBindableMethod(call.component, call.method, where);
        if (!method->TakesArguments(types))
            throw FieldError(where + ".method: " + call.component + "." + call.method + " takes " +
                             MethodInfo::ArgumentList(method->argTypes) + ", this list passes " +
                             MethodInfo::ArgumentList(types));
    }
}

void TypedEventListBase::InvokeCalls(std::span<const std::type_info* const> types,
                                     std::span<void* const> args) const {
    // A called method may change this list, which would invalidate the iterators of a loop over
    // calls itself.
    std::vector<TypedCall> bound = calls;
    for (const TypedCall& call : bound) {
        try {
            BoundMethod bound = ResolveBoundCall(call.target.get(), call.component, call.method);
            // Needed even after Validate: the component found may be of a derived type whose
            // method of that name takes other parameters, and invokeTyped checks only the argument
            // count before casting.
            if (!bound.method.TakesArguments(types))
                throw BindError(call.method + " takes " + MethodInfo::ArgumentList(bound.method.argTypes) +
                                ", this list passes " + MethodInfo::ArgumentList(types));
            bound.method.invokeTyped(bound.component, args);
        } catch (const std::exception& e) {
            Log::Error("bound call " + call.component + "." + call.method + ": " + e.what());
        }
    }
}

void TypedEventListBase::ReportListenerError(const std::exception& e) {
    Log::Error(std::string("event listener: ") + e.what());
}
