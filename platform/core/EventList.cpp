#include "platform/core/EventList.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

void EventList::Invoke() const {
    // Copies, so that a call which rebinds this list does not pull it from under the loop.
    std::vector<BoundCall> bound = calls;
    std::vector<std::function<void()>> listeners = listeners_;
    for (const BoundCall& call : bound) {
        std::string label = call.component + "." + call.method;
        try {
            GameObject* target = call.target.get();
            if (!target) throw MissingReference("its target object is missing or destroyed");
            Component* component = TypeRegistry::Get().FindOn(*target, call.component);
            if (!component) throw MissingReference("\"" + target->name() + "\" has no " + call.component);
            const MethodInfo* method = component->type() ? component->type()->FindMethod(call.method) : nullptr;
            if (!method) method = TypeRegistry::Get().Find(call.component)->FindMethod(call.method);
            if (!method) throw BindError(call.component + " has no bindable method " + call.method);
            method->invoke(*component, call.args);
        } catch (const std::exception& e) {
            Log::Error("bound call " + label + ": " + e.what());
        }
    }
    for (const auto& listener : listeners) {
        try {
            listener();
        } catch (const std::exception& e) {
            Log::Error(std::string("event listener: ") + e.what());
        }
    }
}

void EventList::Validate() const {
    for (size_t i = 0; i < calls.size(); ++i) {
        const BoundCall& call = calls[i];
        std::string where = "[" + std::to_string(i) + "]";
        const TypeInfo* type = TypeRegistry::Get().Find(call.component);
        if (!type) throw FieldError(where + ".component: unknown component type \"" + call.component + "\"");
        const MethodInfo* method = type->FindMethod(call.method);
        if (!method) throw FieldError(where + ".method: " + call.component + " has no bindable method \"" + call.method + "\"");
        if (method->params.size() != call.args.size())
            throw FieldError(where + ".args: " + call.method + " takes " + std::to_string(method->params.size()) +
                             " argument(s), " + std::to_string(call.args.size()) + " given");
    }
}

void Codec<EventList>::Read(const nlohmann::json& j, EventList& v, FieldReadContext& context) {
    Codec<std::vector<BoundCall>>::Read(j, v.calls, context);
    v.Validate();
}
