#pragma once

#include "core/ClipType.h"

class IClip;

// Ground that a clip shape can cut or fill.
class IDestructible {
public:
    virtual ~IDestructible() = default;
    virtual void ExecuteClip(const IClip& clip, ClipType clipType) = 0;
};
