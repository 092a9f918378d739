#pragma once

#include <vector>

#include "core/ClipType.h"
#include "platform/core/Object.h"

class DestructibleTrunk;
class IClip;

// Hands a clip shape to trunks. One instance, made on first use.
class DestructibleTerrainManager {
public:
    static DestructibleTerrainManager& Instance();

    // ExecuteClip on each trunk in array order; a trunk that is gone is passed over.
    void Clip(const IClip& clipper, ClipType type, const std::vector<Ref<DestructibleTrunk>>& trunks);
};
