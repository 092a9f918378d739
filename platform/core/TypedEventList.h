#pragma once

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

// One call of a typed event list bound in scene data: a method of a component type on a target
// object. It has no arguments of its own: they come from whoever invokes the list.
struct TypedCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;

    void Fields(FieldVisitor& visit) {
        visit("target", target);
        visit("component", component);
        visit("method", method);
    }
};

// The untyped half of TypedEventList: lookup, checks and error handling shared by every list.
class TypedEventListBase {
public:
    std::vector<TypedCall> calls;

    size_t size() const { return calls.size() + listenerCount(); }
    bool empty() const { return size() == 0; }

    // Checks that each call names a registered type and a bindable method whose parameters are
    // exactly `types`; throws FieldError naming the call ("[0].method: ...").
    static void Validate(const std::vector<TypedCall>& calls, std::span<const std::type_info* const> types);

protected:
    virtual ~TypedEventListBase() = default;
    virtual size_t listenerCount() const = 0;
    // Invokes the calls in list order with the runtime arguments; a call that fails is logged
    // as an error and the next one still runs.
    void InvokeCalls(std::span<const std::type_info* const> types, std::span<void* const> args) const;
    static void ReportListenerError(const std::exception& e);
};

// An event list whose calls receive runtime arguments of fixed types, e.g. the collider of a
// contact: TypedEventList<Collider> calls methods taking (Collider&). Calls bound in data are
// checked against the types when the data loads; listeners may be added in code.
template <class... Args>
class TypedEventList : public TypedEventListBase {
public:
    TypedEventList() = default;
    TypedEventList(const TypedEventList&) = default;
    TypedEventList& operator=(const TypedEventList&) = default;
    ~TypedEventList() override = default;

    static std::span<const std::type_info* const> Types() {
        static const std::type_info* const types[sizeof...(Args) + 1] = {&typeid(Args)..., nullptr};
        return {types, sizeof...(Args)};
    }

    void Invoke(Args&... args) const {
        void* const pointers[sizeof...(Args) + 1] = {static_cast<void*>(&args)..., nullptr};
        // Copies, so that a listener which changes this list does not pull it from under the loop.
        std::vector<std::function<void(Args & ...)>> listeners = listeners_;
        InvokeCalls(Types(), std::span<void* const>(pointers, sizeof...(Args)));
        for (const auto& listener : listeners) {
            try {
                listener(args...);
            } catch (const std::exception& e) {
                ReportListenerError(e);
            }
        }
    }
    void AddListener(std::function<void(Args&...)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Validate() const { TypedEventListBase::Validate(calls, Types()); }

protected:
    size_t listenerCount() const override { return listeners_.size(); }

private:
    std::vector<std::function<void(Args&...)>> listeners_;
};

// Authored like button clicks but without "args": [{"target": {"ref": "id"}, "component": "T",
// "method": "M"}]. A call of the wrong shape or a method with other parameters is a load error.
template <class... Args>
struct Codec<TypedEventList<Args...>> {
    static std::string Name() { return "typed calls"; }
    static void Read(const nlohmann::json& j, TypedEventList<Args...>& v, FieldReadContext& context) {
        Codec<std::vector<TypedCall>>::Read(j, v.calls, context);
        v.Validate();
    }
    static void Write(nlohmann::json& j, const TypedEventList<Args...>& v, FieldWriteContext& context) {
        Codec<std::vector<TypedCall>>::Write(j, v.calls, context);
    }
    static void Copy(TypedEventList<Args...>& copy, const TypedEventList<Args...>& original,
                     FieldCopyContext& context) {
        CopyValue(copy.calls, original.calls, context);
        copy.Validate();
    }
};
