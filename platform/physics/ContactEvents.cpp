#include "platform/physics/ContactEvents.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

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

void ContactEvents::StepFinished(std::vector<TouchingPair>& touching, bool attachmentsChanged,
                                 const std::function<void(TouchingPair&, bool points)>& fill) {
    // One merge of two lists in key order: the pairs known so far and the pairs touching now.
    // Exits go first (of pairs whose kind changed, then of pairs that ended), then enters, then
    // stays, each in key order.
    // The lists keep their memory from step to step.
    std::vector<Event>& changed = changed_;
    std::vector<Event>& ended = ended_;
    std::vector<Event>& enters = enters_;
    // A stay names its pair only: its sides are the pair's at delivery. Only the keys are kept
    // until the stays join the queue, last.
    std::vector<Key>& stays = stays_;
    for (auto* list : {&changed, &ended, &enters}) list->clear();
    stays.clear();
    merged_.clear();
    merged_.reserve(touching.size());
    size_t known = 0;
    const auto end = [&](Pair& pair) {
        if (pair.announced) ExitsOf(pair.key, pair, ended);
    };
    const auto update = [](Side& side, const ColliderRecord& c) {
        GameObject* bodyObject = BodyObjectOf(c);
        if (side.collider.get() != c.collider) side.collider = c.collider;
        if (side.bodyObject.get() != bodyObject) side.bodyObject = bodyObject;
    };
    for (TouchingPair& t : touching) {
        Key key{t.idA, t.idB};
        while (known < pairs_.size() && pairs_[known].key < key) end(pairs_[known++]);
        Pair* pair = known < pairs_.size() && pairs_[known].key == key ? &pairs_[known++] : nullptr;
        if (pair && pair->trigger != t.trigger) {
            // isTrigger changed while they touch: the old kind of contact ends, the new begins.
            if (pair->announced) ExitsOf(key, *pair, changed);
            pair = nullptr;
        }
        if (!pair) {
            fill(t, true);
            Side a{t.a->collider, BodyObjectOf(*t.a)};
            Side b{t.b->collider, BodyObjectOf(*t.b)};
            merged_.push_back(Pair{key, a, b, t.trigger, t.reporter, false});
            enters.push_back({t.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, key, a, b, 0,
                              t.trigger ? std::vector<ContactPoint>{} : t.points, t.relativeVelocity});
            if (t.reporter != 0)
                enters.push_back({Kind::CollisionEnter, key, a, b, t.reporter, t.points, t.relativeVelocity});
        } else {
            if (attachmentsChanged) {
                fill(t, false);
                update(pair->a, *t.a);
                update(pair->b, *t.b);
            }
            if (t.trigger) stays.push_back(key);
            merged_.push_back(std::move(*pair));
        }
    }
    while (known < pairs_.size()) end(pairs_[known++]);
    std::swap(pairs_, merged_);
    size_t count = changed.size() + ended.size() + enters.size() + stays.size();
    queue_.reserve(queue_.size() + count);
    for (auto* list : {&changed, &ended, &enters}) {
        for (Event& e : *list) queue_.push_back(std::move(e));
        list->clear();
    }
    for (const Key& key : stays) {
        Event& stay = queue_.emplace_back();
        stay.kind = Kind::TriggerStay;
        stay.key = key;
    }
}

ContactEvents::Pair* ContactEvents::Find(const Key& key) {
    // The events of a step come in key order: the pair is most often a few after the last one.
    constexpr size_t kNear = 8;
    size_t near = std::min(pairs_.size(), findHint_ + kNear);
    for (size_t i = findHint_; i < near && !(key < pairs_[i].key); ++i)
        if (pairs_[i].key == key) {
            findHint_ = i + 1;
            return &pairs_[i];
        }
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const Pair& pair, const Key& k) { return pair.key < k; });
    findHint_ = static_cast<size_t>(it - pairs_.begin());
    return it != pairs_.end() && it->key == key ? &*it : nullptr;
}

void ContactEvents::ColliderLeft(std::uint64_t id) {
    const auto involves = [id](const Pair& pair) { return pair.key.a == id || pair.key.b == id; };
    std::vector<Event> exits;
    for (const Pair& pair : pairs_)
        if (involves(pair) && pair.announced) ExitsOf(pair.key, pair, exits);
    std::erase_if(pairs_, involves);
    for (Event& e : exits) queue_.push_back(std::move(e));
}

void ContactEvents::ColliderDestroyed(const Collider& collider, bool deliver) {
    std::vector<Event> mine;
    auto kept = queue_.begin() + static_cast<std::ptrdiff_t>(next_);
    for (auto it = kept; it != queue_.end(); ++it) {
        if (it->a.collider.get() == &collider || it->b.collider.get() == &collider)
            mine.push_back(std::move(*it));
        else
            *kept++ = std::move(*it);
    }
    queue_.erase(kept, queue_.end());
    if (!deliver) return;
    for (const Event& e : mine)
        if (Ends(e.kind)) Deliver(e, true);
}

void ContactEvents::Dispatch() {
    // Callbacks may end more pairs (by disabling colliders); those exits join this loop.
    while (next_ < queue_.size()) {
        Event e = std::move(queue_[next_++]);
        Deliver(e, false);
    }
    queue_.clear();
    next_ = 0;
}

void ContactEvents::Deliver(const Event& e, bool spareTheDying) {
    Pair* pair = Ends(e.kind) ? nullptr : Find(e.key);
    if (!Ends(e.kind) && !pair) return;
    // The callbacks may end pairs, so a stay's sides are copied out of its pair.
    Side stayA, stayB;
    if (e.kind == Kind::TriggerStay) {
        stayA = pair->a;
        stayB = pair->b;
    }
    const Side& sideA = e.kind == Kind::TriggerStay ? stayA : e.a;
    const Side& sideB = e.kind == Kind::TriggerStay ? stayB : e.b;
    Collider* a = sideA.collider.get();
    Collider* b = sideB.collider.get();
    if (!a || !b) return;
    if (!Ends(e.kind)) {
        // A collider that left the world since the step has ended the pair already.
        auto inWorld = [](const Collider& c, std::uint64_t id) { return c.record_ && c.record_->id == id; };
        if (!inWorld(*a, e.key.a) || !inWorld(*b, e.key.b)) return;
        if (e.kind == Kind::TriggerEnter || e.kind == Kind::CollisionEnter) pair->announced = true;
    }
    // A contact report goes to the reporting trigger's own object, nowhere else.
    if (e.reportTo != 2) Send(sideA, sideB, e, true, spareTheDying, e.reportTo != 0);
    if (e.reportTo != 1) Send(sideB, sideA, e, false, spareTheDying, e.reportTo != 0);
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
        // Most objects in a trigger have nothing to do while they stay in it.
        if (e.kind == Kind::TriggerStay &&
            std::all_of(object->components().begin(), object->components().end(),
                        [](const auto& c) { return (c->idleHooks() & Component::kIdleTriggerStay) != 0; }))
            continue;
        // The component list may change under the callbacks; most objects have a few.
        constexpr size_t kFew = 8;
        std::array<Ref<Component>, kFew> few;
        std::vector<Ref<Component>> many;
        size_t count = object->components().size();
        if (count > kFew) many.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            Component* c = object->components()[i].get();
            if (count > kFew)
                many.emplace_back(c);
            else
                few[i] = c;
        }
        std::span<const Ref<Component>> components = count > kFew
                                                         ? std::span<const Ref<Component>>(many)
                                                         : std::span<const Ref<Component>>(few.data(), count);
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
