#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/TestEngine.h"

// A step length that a float holds exactly, so that every test frame runs exactly one step.
constexpr float kStep = 1.0f / 128.0f;

// Writes down every contact callback of its object, with the physics step it came in.
struct ContactLog : Component {
    struct Entry {
        std::string kind;   // enter, stay, exit, hit, unhit
        std::string other;  // the other collider's object
        long step = 0;
        Collision collision;
    };
    std::vector<Entry> entries;
    // Runs after an entry is written, for callbacks that change the scene.
    std::function<void(const std::string& kind, Collider& other)> react;
    std::string throwOn;

    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(Collision& c) override { Note("hit", *c.collider(), c); }
    void OnCollisionExit(Collision& c) override { Note("unhit", *c.collider(), c); }

    // "enter Ball", "stay Ball", ...
    std::vector<std::string> Trail() const {
        std::vector<std::string> trail;
        for (const Entry& e : entries) trail.push_back(e.kind + " " + e.other);
        return trail;
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const Entry& e : entries) n += e.kind == kind;
        return n;
    }

private:
    void Note(const std::string& kind, Collider& other, const Collision& collision = {}) {
        if (kind == throwOn) throw std::runtime_error("log refuses " + kind);
        entries.push_back(
            {kind, other.gameObject()->name(), Engine::Current().physicsStepCount(), collision});
        if (react) react(kind, other);
    }
};

// Calls a function in every physics step hook, before the world step.
struct StepDriver : Component {
    std::function<void()> onStep;
    void FixedUpdate() override {
        if (onStep) onStep();
    }
};

// An engine with one physics step a frame and helpers that build bodies and colliders.
class PhysicsRig {
public:
    PhysicsRig() { test.engine().clock().fixedDeltaTime = kStep; }

    TestEngine test{1.0 / kStep};

    PhysicsWorld& world() { return PhysicsWorld::Of(test.engine()); }
    Scene& scene() { return test.scene(); }
    void Steps(int count) { test.Frames(count); }

    GameObject* Make(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
        GameObject* object = scene().CreateObject(name, parent);
        object->transform().SetLocalPosition(position);
        return object;
    }
    BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                     GameObject* parent = nullptr) {
        auto* box = Make(name, position, parent)->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    BoxCollider* Volume(const std::string& name, glm::vec3 position, glm::vec3 size) {
        BoxCollider* box = Box(name, position, size);
        box->SetTrigger(true);
        return box;
    }
    // A slab whose top is at y = 0.
    BoxCollider* Ground(const std::string& name = "Ground") { return Box(name, {0, -0.5f, 0}, {40, 1, 40}); }
    Rigidbody* Ball(const std::string& name, glm::vec3 position, float radius = 0.5f, bool gravity = true) {
        GameObject* object = Make(name, position);
        object->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* body = object->AddComponent<Rigidbody>();
        body->SetUseGravity(gravity);
        return body;
    }
    template <class C>
    static C* Add(Component* on) {
        return on->gameObject()->AddComponent<C>();
    }
};
