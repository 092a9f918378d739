#pragma once

#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/resources/ObjectTemplate.h"

// The most instances a pool or an effect ring is made with from authored sizes; the game's
// pools hold a few each, and a size far beyond would stall the start on making instances.
constexpr int kMaxPoolSize = 1024;

// How a pool fills: Static makes every instance when it is initialised, Dynamic one at a time
// when a take finds nothing idle. Pool::poolType names the same type.
enum class poolType { Static = 0, Dynamic = 1 };

// What a take on an exhausted pool does: reclaim the oldest instance in use, or grow.
enum class emptyPoolBehavior { CallBack = 0, Expand = 1 };

template <>
struct EnumNames<poolType> {
    static std::vector<std::string> Get() { return {"Static", "Dynamic"}; }
};

template <>
struct EnumNames<emptyPoolBehavior> {
    static std::vector<std::string> Get() { return {"CallBack", "Expand"}; }
};

// The template itself when it already carries a Poolable (or a subclass), else a copy of it with
// a Poolable added to its root object, so that every instance can find its way home.
TemplateRef WithPoolable(const TemplateRef& prefab);
