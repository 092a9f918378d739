#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

// One call bound in scene data: a method of a component type on a target object.
struct BoundCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    std::vector<nlohmann::json> args;

    void Fields(FieldVisitor& visit) {
        visit("target", target);
        visit("component", component);
        visit("method", method);
        visit("args", args);
    }
};

// A list of calls bound in the scene plus listeners added in code; invoked in list order. A call
// that fails is logged as an error and the next one still runs.
class EventList {
public:
    std::vector<BoundCall> calls;

    void Invoke() const;
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t size() const { return calls.size() + listeners_.size(); }

    // Checks that each call names a registered type and method with the right argument count.
    void Validate() const;

private:
    std::vector<std::function<void()>> listeners_;
};

template <>
struct Codec<EventList> {
    static std::string Name() { return "calls"; }
    static void Read(const nlohmann::json& j, EventList& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const EventList& v, FieldWriteContext& context) {
        Codec<std::vector<BoundCall>>::Write(j, v.calls, context);
    }
    // Listeners added in code stay with the original, as they do not appear in data.
    static void Copy(EventList& copy, const EventList& original, FieldCopyContext& context) {
        CopyValue(copy.calls, original.calls, context);
        copy.Validate();
    }
};
