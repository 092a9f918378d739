#pragma once

#include <memory>

#include "platform/core/Component.h"

class Pool;

// On every pooled instance: knows its pool, is switched on when spawned and off when returned.
class Poolable : public Component {
public:
    bool isPooled() const { return isPooled_; }

    // Adopted by the pool: the instance waits inactive until it is spawned.
    void Initialize(std::shared_ptr<Pool> _poolToReturn);
    virtual void OnSpawn();
    // Hands the instance back to its pool and resets it; does nothing when no pool adopted it.
    void ReturnToPool();

protected:
    std::shared_ptr<Pool> poolToReturn;

    virtual void ResetPoolable();

private:
    friend class Pool;
    bool isPooled_ = false;
    // Kept by the pool so that returns need not search its queues.
    int busyEntries_ = 0;  // occurrences in the busy queue
    bool idle_ = false;    // in the idle queue
};
