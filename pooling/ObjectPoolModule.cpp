/*
 * Numbers the generic pools, gives each a parent object, shares ownership of them and passes
 * resets and destruction on to them; Initialize comes before AddPool, which reads the poolsParent
 * it sets.
 */
#include "pooling/ObjectPoolModule.h"

#include <stdexcept>
#include <string>

#include "platform/resources/Resources.h"
#include "pooling/Pool.h"
#include "sound/SoundManager.h"

void ObjectPoolModule::Initialize() {
    poolsParent = gameObject();
    defaultPoolable_ = defaultPoolablePrefab;
    if (Ref<SoundManager> sounds = SoundManager::I()) sounds->Initialize();
}

GameObject& ObjectPoolModule::AddPool(Pool& pool) {
    pool.poolID = nextPoolID;
    // The pool must already be held by a shared_ptr, or shared_from_this throws.
    poolList.push_back(pool.shared_from_this());
    nextPoolID += 1;
    // The parent template needs nothing but a transform; without one an empty object does.
    GameObject* parent =
        parentPrefab
            ? Instantiate(parentPrefab, std::nullopt, std::nullopt, poolsParent.get())
            : gameObject()->scene().CreateObject("Pool " + std::to_string(pool.poolID), poolsParent.get());
    poolParenetTransforms.push_back(parent);
    return *parent;
}

Pool& ObjectPoolModule::GetPool(int poolID) {
    if (poolID < 0 || static_cast<size_t>(poolID) >= poolList.size())
        throw std::out_of_range("ObjectPoolModule: no pool at position " + std::to_string(poolID) + " (" +
                                std::to_string(poolList.size()) + " pools)");
    return *poolList[static_cast<size_t>(poolID)];
}

void ObjectPoolModule::ResetAllPools() {
    // Going by index and reading the size afresh lets a pool registered during a reset be reached
    // without invalidating the loop.
    for (size_t i = 0; i < poolList.size(); ++i) poolList[i]->ResetPool();
}

void ObjectPoolModule::DestroyAllPools() {
    while (!poolList.empty()) {
        if (poolList.back()) poolList.back()->DestroyPool();
        poolList.back().reset();
        poolList.pop_back();
    }
}
