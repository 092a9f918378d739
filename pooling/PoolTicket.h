#pragma once

#include "platform/resources/ObjectTemplate.h"
#include "pooling/PoolTypes.h"

// The values a pool is built from, as a designer authors them.
struct PoolTicket {
    TemplateRef objectToPool;
    poolType type = poolType::Dynamic;
    int poolAmount = 20;
    emptyPoolBehavior emptyBehavior = emptyPoolBehavior::Expand;

    PoolTicket() = default;
    // The template gets a Poolable when it has none.
    PoolTicket(TemplateRef _objectToPool, poolType _type, int _poolAmount, emptyPoolBehavior _emptyBehavior);
    // The caller fills objectToPool.
    PoolTicket(poolType _type, int _poolAmount, emptyPoolBehavior _emptyBehavior);
    virtual ~PoolTicket() = default;

    void Fields(FieldVisitor& visit) {
        visit("objectToPool", objectToPool);
        visit("type", type);
        visit("poolAmount", poolAmount);
        visit("emptyBehavior", emptyBehavior);
    }
};
