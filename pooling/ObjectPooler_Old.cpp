#include "pooling/ObjectPooler_Old.h"

#include <stdexcept>
#include <string>

#include "core/AuthoredBounds.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
#include "pooling/PoolTypes.h"

namespace {
std::string KindName(ObjectType_Old type) {
    std::vector<std::string> names = EnumNames<ObjectType_Old>::Get();
    size_t index = static_cast<size_t>(type);
    return index < names.size() ? names[index] : std::to_string(static_cast<int>(type));
}
}  // namespace

void ObjectPooler_Old::Start() {
    PoolDictionary = {};
    pendingReturns_.clear();
    prefabs_.clear();
    for (size_t p = 0; p < Pools.size(); ++p) {
        const Pool_Old& pool = Pools[p];
        int size = WithinAuthoredBounds(
            pool.Size, 0, kMaxPoolSize,
            AuthoredAt(sourceFile(), "ObjectPooler_Old.Pools[" + std::to_string(p) + "].Size"));
        std::deque<Ref<GameObject>> objectPool;
        for (int i = 0; i < size; ++i) {
            if (!pool.Prefab)
                throw MissingReference("ObjectPooler_Old \"" + name() + "\": Pools[" + std::to_string(p) +
                                       "].Prefab is not set");
            GameObject* obj = Instantiate(pool.Prefab, std::nullopt, std::nullopt, gameObject());
            obj->SetActive(false);
            objectPool.push_back(obj);
        }
        // A second entry for a kind ends the set-up, as the entries after it would be ambiguous.
        prefabs_.emplace(pool.typeOld, pool.Prefab);
        if (!PoolDictionary.emplace(pool.typeOld, std::move(objectPool)).second)
            throw std::invalid_argument("ObjectPooler_Old \"" + name() + "\": Pools[" + std::to_string(p) +
                                        "].typeOld: a second entry for " + KindName(pool.typeOld));
    }
}

GameObject* ObjectPooler_Old::SpawnFromPool(ObjectType_Old typeOld, glm::vec3 pos, glm::quat rotation,
                                            GameObject* parent) {
    auto found = PoolDictionary.find(typeOld);
    if (found == PoolDictionary.end()) {
        Log::Warning("Type Yanlış");
        throw std::out_of_range("ObjectPooler_Old: no pool of " + KindName(typeOld));
    }
    std::deque<Ref<GameObject>>& queue = found->second;
    if (queue.empty())
        throw std::out_of_range("ObjectPooler_Old: the pool of " + KindName(typeOld) + " is empty");

    Ref<GameObject> obj = queue.front();
    queue.pop_front();
    if (!obj) {
        // It followed a racer of a level that has since been destroyed (a bot switching tools
        // after the pooler's reset): a fresh instance takes its place in the ring.
        Ref<ObjectPooler_Old> pooler = I();
        obj = Instantiate(prefabs_.at(typeOld), std::nullopt, std::nullopt,
                          pooler ? pooler->gameObject() : nullptr);
        obj->SetActive(false);
    }
    obj->SetActive(false);
    obj->SetActive(true);
    obj->transform().SetPositionAndRotation(pos, rotation);

    if (parent) {
        // An instance spawned again while it still follows an earlier parent goes back to the
        // place it came from before that, not to the earlier parent.
        auto [pending, fresh] = pendingReturns_.try_emplace(obj.get());
        if (fresh) pending->second.home = obj->parent();
        unsigned serial = pending->second.serial = ++nextSerial_;
        const GameObject* key = obj.get();
        obj->transform().SetParent(&parent->transform(), true);
        Tweens::DelayedCall(
            1.4f,
            [obj, key, serial] {
                auto it = pendingReturns_.find(key);
                if (it == pendingReturns_.end() || it->second.serial != serial) return;
                Ref<GameObject> home = it->second.home;
                pendingReturns_.erase(it);
                if (obj) obj->transform().SetParent(home ? &home->transform() : nullptr, true);
            },
            true);
    }

    queue.push_back(obj);
    return obj.get();
}

void ObjectPooler_Old::ResetPooler() {
    for (auto& [type, queue] : PoolDictionary)
        for (const Ref<GameObject>& obj : queue) {
            // An instance destroyed with something it followed cannot come home; the rest still do.
            if (!obj) continue;
            obj->transform().SetParent(&transform(), true);
            obj->SetActive(false);
        }
    ++resetCount_;
}
