/*
 * Forwards one clip shape to a list of trunks; each trunk works out for itself which of its blocks
 * the shape touches.
 */
#include "digging/DestructibleTerrainManager.h"

#include <memory>

#include "digging/DestructibleTrunk.h"

DestructibleTerrainManager& DestructibleTerrainManager::Instance() {
    // The static pointer owns the manager and keeps it until the program ends.
    static std::unique_ptr<DestructibleTerrainManager> instance;
    if (!instance) instance = std::make_unique<DestructibleTerrainManager>();
    return *instance;
}

void DestructibleTerrainManager::Clip(const IClip& clipper, ClipType type,
                                      const std::vector<Ref<DestructibleTrunk>>& trunks) {
    for (const Ref<DestructibleTrunk>& trunk : trunks)
        if (trunk) trunk->ExecuteClip(clipper, type);
}
