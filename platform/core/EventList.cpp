/*
 * Runs the calls bound in scene data first and the listeners added in code after them, looking up
 * each bound method by name at the moment of the call. Reading a list from data checks it at once,
 * so a wrong argument count is raised there as a FieldError instead of waiting for the first
 * invocation.
 */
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
            // Inside the try block this name hides the vector being looped over.
            BoundMethod bound = ResolveBoundCall(call.target.get(), call.component, call.method);
            bound.method.invoke(bound.component, call.args);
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
        // Starts with a bracket so that the enclosing field reader joins it without a colon, as in
        // ".onClick[0].args: ...".
        std::string where = "[" + std::to_string(i) + "]";
        const MethodInfo* method = &FindBindableMethod(call.component, call.method, where);
        if (method->params.size() != call.args.size())
            throw FieldError(where + ".args: " + call.method + " takes " +
                             std::to_string(method->params.size()) + " argument(s), " +
                             std::to_string(call.args.size()) + " given");
    }
}

void Codec<EventList>::Read(const nlohmann::json& j, EventList& v, FieldReadContext& context) {
    Codec<std::vector<BoundCall>>::Read(j, v.calls, context);
    // Needs only names and argument counts, so it can run while the target references are still
    // waiting to be resolved.
    v.Validate();
}
