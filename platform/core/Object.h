#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

// Shared by an engine object and every handle to it; cleared when the object is really destroyed.
struct Life {
    bool alive = true;
};

// Raised when code reaches through a handle whose target is absent or destroyed. The engine
// catches it around every hook, callback and routine, logs it and goes on.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of everything a handle can point at: scene objects and components.
class Object {
public:
    Object() : life_(std::make_shared<Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    bool alive() const { return life_->alive; }
    const std::shared_ptr<Life>& life() const { return life_; }

protected:
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<Life> life_;
};

std::string DemangledName(const std::type_info& type);

// A weak handle: reads as absent once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), life_(target ? target->life() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return target_ && life_->alive ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &Require(); }
    T& operator*() const { return Require(); }
    T& Require() const {
        T* target = get();
        if (!target) throw MissingReference("missing reference to " + DemangledName(typeid(T)));
        return *target;
    }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* target_ = nullptr;
    std::shared_ptr<Life> life_;
};

// Returns the target or raises MissingReference, for raw pointers that may be null.
template <class T>
T& Require(T* target, const char* what = nullptr) {
    if (!target)
        throw MissingReference(std::string("missing ") + (what ? what : DemangledName(typeid(T)).c_str()));
    return *target;
}
