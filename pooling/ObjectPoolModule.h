#pragma once

#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "platform/resources/ObjectTemplate.h"

class Pool;

// The one registry of generic pools: gives each pool an ID and a parent object of its own under
// this object, and resets or destroys them all at once. Its start also starts the sound registry.
class ObjectPoolModule : public Singleton<ObjectPoolModule> {
public:
    int nextPoolID = 0;
    std::vector<std::shared_ptr<Pool>> poolList;
    std::vector<Ref<GameObject>> poolParenetTransforms;
    Ref<GameObject> poolsParent;
    TemplateRef defaultPoolablePrefab;
    TemplateRef parentPrefab;

    const TemplateRef& defaultPoolable() const { return defaultPoolable_; }
    int poolExpansionStep() const { return poolExpansionStep_; }

    void Start() override { Initialize(); }
    void OnDestroy() override { DestroyAllPools(); }

    void Initialize();
    // Registers the pool and returns the parent object made for it.
    GameObject& AddPool(Pool& pool);
    // The pool at position poolID; throws std::out_of_range outside the list.
    Pool& GetPool(int poolID);
    void ResetAllPools();
    // Last to first; parent objects and the ID count stay.
    void DestroyAllPools();

    void Fields(FieldVisitor& visit) override {
        visit("defaultPoolablePrefab", defaultPoolablePrefab);
        visit("parentPrefab", parentPrefab);
    }

private:
    TemplateRef defaultPoolable_;
    int poolExpansionStep_ = 4;
};
