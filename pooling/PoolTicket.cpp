/*
 * Fills in the values a pool is built from; the constructor that is given a template passes it
 * through WithPoolable first.
 */
#include "pooling/PoolTicket.h"

#include <utility>

PoolTicket::PoolTicket(TemplateRef _objectToPool, poolType _type, int _poolAmount,
                       emptyPoolBehavior _emptyBehavior)
    : objectToPool(WithPoolable(_objectToPool)),
      type(_type),
      poolAmount(_poolAmount),
      emptyBehavior(_emptyBehavior) {}

PoolTicket::PoolTicket(poolType _type, int _poolAmount, emptyPoolBehavior _emptyBehavior)
    : type(_type), poolAmount(_poolAmount), emptyBehavior(_emptyBehavior) {}
