#include "platform/physics/ContactEvents.h"

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace {

GameObject* BodyObjectOf(const ColliderRecord& c) {
    if (!c.body) return nullptr;
    GameObject* object = c.body->rb->gameObject();
    return object == c.collider->gameObject() ? nullptr : object;
}

// Being destroyed at the end of this frame, with an ancestor or on its own.
bool Dying(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->destroyPending()) return true;
    return false;
}

}  // namespace

void ContactEvents::ExitsOf(const Key& key, const Pair& pair, std::vector<Event>& out) {
    Event exit;
    exit.kind = pair.trigger ? Kind::TriggerExit : Kind::CollisionExit;
    exit.key = key;
    exit.a = pair.a;
    exit.b = pair.b;
    out.push_back(exit);
    if (pair.trigger && pair.reporter != 0) {
        exit.kind = Kind::CollisionExit;
        exit.reportTo = pair.reporter;
        out.push_back(exit);
    }
}

void ContactEvents::StepFinished(const std::vector<TouchingPair>& touching) {
    ++step_;
    std::vector<Event> exits, enters, stays;
    for (const TouchingPair& t : touching) {
        Key key{t.a->id, t.b->id};
        Side a{t.a->collider, BodyObjectOf(*t.a)};
        Side b{t.b->collider, BodyObjectOf(*t.b)};
        auto it = pairs_.find(key);
        if (it != pairs_.end() && it->second.trigger != t.trigger) {
            // isTrigger changed while they touch: the old kind of contact ends, the new begins.
            if (it->second.announced) ExitsOf(key, it->second, exits);
            pairs_.erase(it);
            it = pairs_.end();
        }
        if (it == pairs_.end()) {
            pairs_.emplace(key, Pair{a, b, t.trigger, t.reporter, false, step_});
            enters.push_back({t.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, key, a, b, 0,
                              t.trigger ? std::vector<ContactPoint>{} : t.points, t.relativeVelocity});
            if (t.reporter != 0)
                enters.push_back({Kind::CollisionEnter, key, a, b, t.reporter, t.points, t.relativeVelocity});
        } else {
            Pair& pair = it->second;
            pair.a = a;
            pair.b = b;
            pair.seen = step_;
            if (t.trigger) stays.push_back({Kind::TriggerStay, key, a, b, 0, {}, {}});
        }
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.seen == step_) {
            ++it;
            continue;
        }
        if (it->second.announced) ExitsOf(it->first, it->second, exits);
        it = pairs_.erase(it);
    }
    for (auto* list : {&exits, &enters, &stays})
        for (Event& e : *list) queue_.push_back(std::move(e));
}

void ContactEvents::ColliderLeft(std::uint64_t id) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.a != id && it->first.b != id) {
            ++it;
            continue;
        }
        if (it->second.announced) {
            std::vector<Event> exits;
            ExitsOf(it->first, it->second, exits);
            for (Event& e : exits) queue_.push_back(std::move(e));
        }
        it = pairs_.erase(it);
    }
}

void ContactEvents::ColliderDestroyed(const Collider& collider, bool deliver) {
    std::vector<Event> mine;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->a.collider.get() == &collider || it->b.collider.get() == &collider) {
            mine.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    if (!deliver) return;
    for (const Event& e : mine)
        if (Ends(e.kind)) Deliver(e, true);
}

void ContactEvents::Dispatch() {
    // Callbacks may end more pairs (by disabling colliders); those exits join this loop.
    while (!queue_.empty()) {
        Event e = std::move(queue_.front());
        queue_.pop_front();
        Deliver(e, false);
    }
}

void ContactEvents::Deliver(const Event& e, bool spareTheDying) {
    Collider* a = e.a.collider.get();
    Collider* b = e.b.collider.get();
    if (!a || !b) return;
    if (!Ends(e.kind)) {
        // A collider that left the world since the step has ended the pair already.
        auto inWorld = [](const Collider& c, std::uint64_t id) { return c.record_ && c.record_->id == id; };
        if (!inWorld(*a, e.key.a) || !inWorld(*b, e.key.b)) return;
        auto it = pairs_.find(e.key);
        if (it == pairs_.end()) return;
        if (e.kind == Kind::TriggerEnter || e.kind == Kind::CollisionEnter) it->second.announced = true;
    }
    // A contact report goes to the reporting trigger's own object, nowhere else.
    if (e.reportTo != 2) Send(e.a, e.b, e, true, spareTheDying, e.reportTo != 0);
    if (e.reportTo != 1) Send(e.b, e.a, e, false, spareTheDying, e.reportTo != 0);
}

void ContactEvents::Send(const Side& self, const Side& other, const Event& e, bool sideA, bool spareTheDying,
                         bool ownObjectOnly) {
    Collider* me = self.collider.get();
    Collider* them = other.collider.get();
    if (!me || !them) return;
    std::optional<Collision> collision;
    if (e.kind == Kind::CollisionEnter || e.kind == Kind::CollisionExit) {
        std::vector<ContactPoint> points = e.points;
        if (!sideA)
            for (ContactPoint& p : points) p.normal = -p.normal;
        collision.emplace(me, them, sideA ? e.relativeVelocity : -e.relativeVelocity, std::move(points));
    }
    GameObject* receivers[2] = {me->gameObject(), ownObjectOnly ? nullptr : self.bodyObject.get()};
    for (GameObject* object : receivers) {
        if (!object || (spareTheDying && Dying(*object))) continue;
        // The component list may change under the callbacks.
        std::vector<Ref<Component>> components;
        components.reserve(object->components().size());
        for (const auto& c : object->components()) components.emplace_back(c.get());
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            Collider* target = other.collider.get();
            if (!c || !target || !c->isActiveAndEnabled()) continue;
            switch (e.kind) {
                case Kind::TriggerEnter:
                    Scene::Guarded(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*target); });
                    break;
                case Kind::TriggerStay:
                    Scene::Guarded(*c, "OnTriggerStay", [&] { c->OnTriggerStay(*target); });
                    break;
                case Kind::TriggerExit:
                    Scene::Guarded(*c, "OnTriggerExit", [&] { c->OnTriggerExit(*target); });
                    break;
                case Kind::CollisionEnter:
                    Scene::Guarded(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(*collision); });
                    break;
                case Kind::CollisionExit:
                    Scene::Guarded(*c, "OnCollisionExit", [&] { c->OnCollisionExit(*collision); });
                    break;
            }
        }
    }
}
