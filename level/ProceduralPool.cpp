/*
 * Looks up section templates by pool name and assembles the section list of a level, taking the
 * leading sections of each pool the level asks for, in the level's order.
 */
#include "level/ProceduralPool.h"

#include <algorithm>

std::vector<TemplateRef> ProceduralPool::GetPool(PoolName poolData) const {
    // The first pool with the name wins; an unknown name gives an empty list.
    for (const Pool_Procedural& pool : Pools)
        if (pool.name == poolData) return pool.Objects;
    return {};
}

std::vector<TemplateRef> ProceduralPool::GetPool(const std::vector<PoolName>& poolData) const {
    std::vector<TemplateRef> list;
    // The result follows the order of Pools, not of poolData, and a name listed twice in poolData
    // does not add its pool twice.
    for (const Pool_Procedural& pool : Pools)
        if (std::find(poolData.begin(), poolData.end(), pool.name) != poolData.end())
            list.insert(list.end(), pool.Objects.begin(), pool.Objects.end());
    return list;
}

std::vector<TemplateRef> ProceduralPool::GetFinalPool(const LevelData& levelData) const {
    std::vector<TemplateRef> list;
    for (const MiniLevel& mini : levelData.LevelPools) {
        std::vector<TemplateRef> pool = GetPool(mini.name);
        // A pool shorter than asked for gives what it has.
        size_t count = std::min(pool.size(), static_cast<size_t>(std::max(mini.lenght, 0)));
        list.insert(list.end(), pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return list;
}
