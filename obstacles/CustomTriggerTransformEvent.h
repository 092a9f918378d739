#pragma once

#include "platform/core/TypedEventList.h"
#include "platform/physics/Collider.h"

// Calls that receive the collider that entered and the relay's own scene object.
using CustomTriggerTransformEvent = TypedEventList<Collider, GameObject>;
